// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <QtGlobal>

namespace nimbrel::testing {

// Records every Qt log message while it exists, instead of printing it.
class LogCapture {
public:
    struct Entry {
        std::string category;
        QtMsgType type;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    std::vector<std::string> messages(const std::string& category) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous;
};

} // namespace nimbrel::testing
