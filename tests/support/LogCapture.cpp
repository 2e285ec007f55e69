// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"

#include <QString>

namespace nimbrel::testing {

namespace {
// Collects Qt log messages in one list shared by the whole process, because Qt's message handler
// is a plain function without an object. The constructor installs the handler and empties the
// list, and the destructor puts the previous handler back. The mutex guards the list, since Qt
// calls the handler on whichever thread logs.
std::mutex mutex;
std::vector<LogCapture::Entry> captured;
} // namespace

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle))
{
    clear();
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard lock(mutex);
    // The category may be null, and a std::string must not be built from that.
    captured.push_back({context.category ? context.category : "", type, message.toStdString()});
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    std::lock_guard lock(mutex);
    return captured;
}

std::vector<std::string> LogCapture::messages(const std::string& category) const
{
    std::lock_guard lock(mutex);
    std::vector<std::string> result;
    for (const auto& entry : captured) {
        if (entry.category == category) {
            result.push_back(entry.message);
        }
    }
    return result;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex);
    captured.clear();
}

} // namespace nimbrel::testing
