// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelState.h"
#include "measurement/SpeedHistory.h"

#include <QObject>

namespace nimbrel {

// The one owner of the panel's state, as its readers see it. The owner stores a new value, then
// announces it; a reader never keeps a copy it did not receive this way.
class PanelStatePublishing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const PanelState& panelState() const = 0;
    // The measurements of the last hour; the newest is the state's latest measurement, added
    // before the state that holds it is announced.
    virtual const SpeedHistory& speedHistory() const = 0;

Q_SIGNALS:
    // After the value has been stored, once for every change.
    void panelStateChanged(const nimbrel::PanelState& state);
    // Right after panelStateChanged, when the state's preferences are among what changed.
    void preferencesChanged(const nimbrel::AppPreferences& preferences);
};

} // namespace nimbrel
