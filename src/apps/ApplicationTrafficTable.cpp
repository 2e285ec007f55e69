// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationTrafficTable.h"

#include "base/Utf8.h"
#include "formatting/ByteFormatter.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace nimbrel {

namespace {

using Json = nlohmann::ordered_json;

Json rates(const ApplicationRow& row)
{
    Json entry{{"name", row.application.name},
               {"downloadBytesPerSecond", std::llround(row.downloadBytesPerSecond)},
               {"uploadBytesPerSecond", std::llround(row.uploadBytesPerSecond)},
               {"totalDownloadBytes", row.totalDownloadBytes},
               {"totalUploadBytes", row.totalUploadBytes}};
    if (!row.application.icon.empty()) {
        entry["icon"] = row.application.icon;
    }
    return entry;
}

// `text` cut to `width` characters with an ellipsis, or padded to it.
std::string leftColumn(const std::string& raw, std::size_t width)
{
    const std::string text = printableOnTerminal(raw);
    if (utf8Characters(text) <= width) {
        return text + std::string(width - utf8Characters(text), ' ');
    }
    std::string cut;
    std::size_t count = 0;
    for (const char byte : text) {
        const bool starts = (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
        if (starts && ++count > width - 1) {
            break;
        }
        cut += byte;
    }
    return cut + "…";
}

std::string rightColumn(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string line(const std::string& name, const std::string& down, const std::string& up,
                 const std::string& total, std::size_t nameWidth)
{
    return leftColumn(name, nameWidth) + rightColumn(down, 12) + rightColumn(up, 12) +
           rightColumn(total, 12) + "\n";
}

std::string line(const ApplicationRow& row, std::size_t nameWidth)
{
    const auto& speed = ByteFormatter::shared();
    return line(row.application.name, speed.formatString(row.downloadBytesPerSecond),
                speed.formatString(row.uploadBytesPerSecond),
                ByteFormatter::formatAmount(row.totalDownloadBytes + row.totalUploadBytes),
                nameWidth);
}

} // namespace

ApplicationTrafficTable::ApplicationTrafficTable()
{
    m_other.application = {"other", applicationgroups::otherTraffic, {}};
}

void ApplicationTrafficTable::add(const std::vector<ApplicationBytes>& bytes, double elapsedSeconds,
                                  std::optional<InterfaceRates> measured)
{
    if (!(elapsedSeconds > 0)) {
        return;
    }
    for (ApplicationRow& row : m_rows) {
        row.downloadBytesPerSecond = 0;
        row.uploadBytesPerSecond = 0;
    }
    double tcpDownload = 0;
    double tcpUpload = 0;
    for (const ApplicationBytes& each : bytes) {
        auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const ApplicationRow& row) {
            return row.application.key == each.application.key;
        });
        if (row == m_rows.end()) {
            row = m_rows.insert(m_rows.end(), ApplicationRow{each.application});
        }
        row->downloadBytesPerSecond += static_cast<double>(each.received) / elapsedSeconds;
        row->uploadBytesPerSecond += static_cast<double>(each.sent) / elapsedSeconds;
        row->totalDownloadBytes += each.received;
        row->totalUploadBytes += each.sent;
        tcpDownload += static_cast<double>(each.received) / elapsedSeconds;
        tcpUpload += static_cast<double>(each.sent) / elapsedSeconds;
    }
    // What the interface carried beyond the TCP payload; never below nothing, as when TCP took
    // another interface (a VPN's) than the one measured.
    const InterfaceRates interface = measured.value_or(InterfaceRates{});
    m_other.downloadBytesPerSecond = std::max(0.0, interface.downloadBytesPerSecond - tcpDownload);
    m_other.uploadBytesPerSecond = std::max(0.0, interface.uploadBytesPerSecond - tcpUpload);
    // Its total is the remainder over the whole span, not a sum of the seconds' remainders: a
    // connection that the walk of the sockets finds late is credited with all it carried, and
    // what the remainder held of it meanwhile leaves the remainder again.
    m_measured.download += interface.downloadBytesPerSecond * elapsedSeconds;
    m_measured.upload += interface.uploadBytesPerSecond * elapsedSeconds;
    m_applications.download += tcpDownload * elapsedSeconds;
    m_applications.upload += tcpUpload * elapsedSeconds;
    m_other.totalDownloadBytes = static_cast<std::uint64_t>(
        std::llround(std::max(0.0, m_measured.download - m_applications.download)));
    m_other.totalUploadBytes = static_cast<std::uint64_t>(
        std::llround(std::max(0.0, m_measured.upload - m_applications.upload)));

    std::stable_sort(
        m_rows.begin(), m_rows.end(), [](const ApplicationRow& left, const ApplicationRow& right) {
            const double leftRate = left.downloadBytesPerSecond + left.uploadBytesPerSecond;
            const double rightRate = right.downloadBytesPerSecond + right.uploadBytesPerSecond;
            if (leftRate != rightRate) {
                return leftRate > rightRate;
            }
            const auto leftTotal = left.totalDownloadBytes + left.totalUploadBytes;
            const auto rightTotal = right.totalDownloadBytes + right.totalUploadBytes;
            if (leftTotal != rightTotal) {
                return leftTotal > rightTotal;
            }
            return left.application.name < right.application.name;
        });
}

std::string ApplicationTrafficTable::json() const
{
    Json applications = Json::array();
    for (const ApplicationRow& row : m_rows) {
        applications.push_back(rates(row));
    }
    // A name comes from outside (a desktop entry, a process, another user's unit): what is not
    // UTF-8 is replaced rather than refused.
    return Json{{"applications", std::move(applications)}, {"other", rates(m_other)}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

std::string ApplicationTrafficTable::text(std::size_t width) const
{
    // The three figures take 36 columns; the names as much as they need of what is left.
    std::size_t longest = utf8Characters(printableOnTerminal(m_other.application.name));
    for (const ApplicationRow& row : m_rows) {
        longest = std::max(longest, utf8Characters(printableOnTerminal(row.application.name)));
    }
    const std::size_t nameWidth =
        std::min(longest + 2, std::max<std::size_t>(width > 36 ? width - 36 : 0, 14));
    std::string text = line("Application", "Download", "Upload", "Total", nameWidth);
    for (const ApplicationRow& row : m_rows) {
        text += line(row, nameWidth);
    }
    text += line(m_other, nameWidth);
    return text;
}

} // namespace nimbrel
