// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfacePicker.h"

#include <algorithm>

#include <QSignalBlocker>

namespace nimbrel {

namespace {

using Type = NetworkInterface::InterfaceType;

// Lists the automatic choice and the present interfaces other than loopback in a combo box. An
// entry's data is the interface's name, and its title serves for display. The owner sets the
// selection through showChoice(), and a user's pick goes out through chosen(); both store it in
// m_chosen, from which fill() rebuilds the list and selects the entry.
QString kindOf(Type type)
{
    switch (type) {
    case Type::wifi:
        return QStringLiteral("Wi-Fi");
    case Type::ethernet:
        return QStringLiteral("Ethernet");
    case Type::cellular:
        return QStringLiteral("Cellular");
    case Type::loopback:
        return QStringLiteral("Loopback");
    case Type::virtual_:
        return QStringLiteral("Virtual");
    case Type::other:
        break;
    }
    return QStringLiteral("Other");
}

} // namespace

InterfacePicker::InterfacePicker(Listing listing, QWidget* parent)
    : QComboBox(parent), m_listing(std::move(listing))
{
    setObjectName(QStringLiteral("measuredInterfacePicker"));
    setAccessibleName(QStringLiteral("Measured Interface"));
    // As wide as the automatic entry; a longer name is cut rather than widening the window.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(static_cast<int>(automaticTitle().size()));
    // activated() comes from the user, not from setCurrentIndex(). m_chosen is stored before the
    // signal, so an owner that answers with showChoice() for the same name causes no refill.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_chosen = itemData(index).toString().toStdString();
        Q_EMIT chosen(m_chosen);
    });
    // Filled by the first showChoice(), which reads the interfaces once.
}

QString InterfacePicker::automaticTitle()
{
    return QStringLiteral("Automatic (follows your connection)");
}

QString InterfacePicker::title(const NetworkInterface& interface)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(interface.name()),
                                         kindOf(interface.type()));
}

void InterfacePicker::showChoice(const std::string& chosen)
{
    // The count test is for the first call: an automatic choice equals the initial m_chosen, and
    // the list would otherwise stay empty.
    if (chosen != m_chosen || count() == 0) {
        m_chosen = chosen;
        fill();
    }
}

void InterfacePicker::showPopup()
{
    fill();
    QComboBox::showPopup();
}

void InterfacePicker::fill()
{
    std::vector<NetworkInterface> present =
        m_listing ? m_listing() : std::vector<NetworkInterface>{};
    // Loopback carries no traffic of the connection.
    std::erase_if(present,
                  [](const NetworkInterface& interface) { return interface.isLoopback(); });
    std::sort(present.begin(), present.end(),
              [](const auto& a, const auto& b) { return a.name() < b.name(); });

    // Clearing and refilling move the current index, which listeners must not take for a change of
    // choice.
    const QSignalBlocker blocker(this);
    clear();
    addItem(automaticTitle(), QString());
    for (const NetworkInterface& interface : present) {
        addItem(title(interface), QString::fromStdString(interface.name()));
    }
    const QString chosen = QString::fromStdString(m_chosen);
    int index = findData(chosen);
    if (index < 0) {
        // An unplugged "eth1" stays selected as "eth1 (not present)", with "eth1" as its data,
        // instead of falling back to another entry.
        addItem(QStringLiteral("%1 (not present)").arg(chosen), chosen);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

} // namespace nimbrel
