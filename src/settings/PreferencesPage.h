// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChoiceGroup.h"
#include "preferences/AppPreferences.h"

#include <optional>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class QLayout;

namespace nimbrel {

class AnnouncedLabel;
class InterfacePicker;
class PreviewBox;
class SettingsManager;

// The Preferences tab: the display mode with the controls, description and preview of the chosen
// mode, and the General section. Made once; a change of the preferences updates the choices,
// texts, previews and which mode's controls show, so the keyboard focus stays where it is.
class PreferencesPage : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesPage(SettingsManager& manager, QWidget* parent = nullptr);

private:
    QWidget* makeHeader();
    QLayout* makeMeasurementRows();
    QWidget* makeBothDirectionsControls();
    QWidget* makeManualControls();
    QWidget* makeAutomaticControls();
    void update();

    // Shows why the preferences cannot be saved, while they cannot.
    void showSaveError();

    SettingsManager& m_manager;
    AnnouncedLabel* m_saveError = nullptr;
    std::optional<Choices<DisplayMode>> m_displayMode;
    std::optional<Choices<BothDirectionsStyle>> m_bothDirectionsStyle;
    std::optional<Choices<NetworkDirection>> m_manualDirection;
    std::optional<Choices<SingleDirectionArrowStyle>> m_manualArrows;
    std::optional<Choices<SingleDirectionArrowStyle>> m_automaticArrows;
    std::optional<Choices<DataUnit>> m_speedUnit;
    InterfacePicker* m_interfacePicker = nullptr;
    QComboBox* m_panelPresentation = nullptr;
    QCheckBox* m_steadyPanelWidth = nullptr;
    QCheckBox* m_speedGraphInIcon = nullptr;
    QWidget* m_bothDirectionsControls = nullptr;
    QWidget* m_manualControls = nullptr;
    QWidget* m_automaticControls = nullptr;
    QLabel* m_bothDirectionsDescription = nullptr;
    QLabel* m_manualDescription = nullptr;
    PreviewBox* m_bothDirectionsPreview = nullptr;
    PreviewBox* m_manualPreview = nullptr;
    PreviewBox* m_automaticPreview = nullptr;
};

} // namespace nimbrel
