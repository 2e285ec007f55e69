// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

#include <QImage>

namespace nimbrel::testing {

// A steady TCP flow over the loopback interface at about `bytesPerSecond`, sent in twentieths of
// a second between two sockets of this process, for as long as the object lives (two minutes at
// most). Loopback counts every byte as received and as sent.
class LoopbackFlow {
public:
    explicit LoopbackFlow(std::size_t bytesPerSecond);
    ~LoopbackFlow();
    LoopbackFlow(const LoopbackFlow&) = delete;
    LoopbackFlow& operator=(const LoopbackFlow&) = delete;

    bool isFlowing() const { return m_sending >= 0; }

private:
    int m_sending = -1;
    int m_receiving = -1;
    std::atomic<bool> m_stop = false;
    std::thread m_sender;
    std::thread m_receiver;
};

// What `grab` shows while a flow of `bytesPerSecond` runs: after a few seconds for the rate to
// settle, the first picture that stays the same over three grabs a quarter of a second apart; a
// null image when none does within 15 s. `whileFlowing` runs then, before the flow stops (to save a
// screenshot of it).
QImage stillPictureAtRate(std::size_t bytesPerSecond, const std::function<QImage()>& grab,
                          const std::function<void()>& whileFlowing = {});

} // namespace nimbrel::testing
