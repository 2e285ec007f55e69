// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkInterface.h"

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

namespace nimbrel {

// The choice of the interface to measure: first the automatic one (the connection's), then each
// interface present now with its kind, and the chosen one should it be absent. The list is read
// again each time it opens, so that an interface plugged in meanwhile is there.
class InterfacePicker : public QComboBox {
    Q_OBJECT

public:
    using Listing = std::function<std::vector<NetworkInterface>()>;

    explicit InterfacePicker(Listing listing, QWidget* parent = nullptr);

    // Shows `chosen` (empty: automatic) without reporting it as a choice; reads the interfaces
    // the first time and when the choice changed.
    void showChoice(const std::string& chosen);
    void showPopup() override;

    // "eth0 (Ethernet)".
    static QString title(const NetworkInterface& interface);
    static QString automaticTitle();

Q_SIGNALS:
    // The user chose; an empty name is the automatic choice.
    void chosen(const std::string& name);

private:
    void fill();

    Listing m_listing;
    std::string m_chosen;
};

} // namespace nimbrel
