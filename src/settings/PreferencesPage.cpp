// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesPage.h"

#include "AnnouncedLabel.h"
#include "GeneralSection.h"
#include "InterfacePicker.h"
#include "PreviewBox.h"
#include "SettingsManager.h"
#include "TextStyles.h"
#include "base/PlatformTexts.h"
#include "formatting/ByteFormatter.h"
#include "menubar/MenuBarAppearance.h"
#include "offlinedocs/SymbolIcons.h"
#include "preferences/AppConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;
using Part = PreviewBox::Part;

// The sample speeds of the previews, in bytes per second: "2.45 MB/s" and "120 KB/s".
constexpr double fastSample = 2'450'000;
// Less than the fast sample, which stands for download, so that download is the dominant direction
// in the previews.
constexpr double slowSample = 120'000;

QString down()
{
    return toQString(MenuBarAppearance::downloadSymbol);
}

QString up()
{
    return toQString(MenuBarAppearance::uploadSymbol);
}

// Constructed with its owner, the layout is installed at once, and widgets added to it become the
// owner's children. A caller that wants margins sets them afterwards.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* subheading(const QString& text)
{
    return TextStyles::label(text, Style::subheadline, Tone::primary, QFont::Medium);
}

// Starts without text, which the caller or update() sets. All labels made here share one object
// name, so a search by name has to start from the controls of one mode.
QLabel* description()
{
    auto* label = TextStyles::label({}, Style::caption, Tone::secondary);
    label->setObjectName(QStringLiteral("modeDescription"));
    return label;
}

template <typename E>
Choices<E> choices(const QString& objectName, const QString& title,
                   const std::vector<std::pair<E, QString>>& options,
                   Qt::Orientation orientation = Qt::Vertical)
{
    // Titles and values are filled in the same order, so the index that the group reports for a
    // button is also the index of its value. With Download and Upload, index 1 is the second title
    // and the second value.
    QStringList titles;
    std::vector<E> values;
    for (const auto& [value, text] : options) {
        values.push_back(value);
        titles.push_back(text);
    }
    return Choices<E>(new ChoiceGroup(objectName, title, titles, orientation), std::move(values));
}

// Reports each choice of `choices` to `apply` with its value.
template <typename E, typename Apply>
void onChoice(QObject* context, const Choices<E>& choices, Apply apply)
{
    // The lambda holds its own copy of the choices, so it does not depend on the caller's
    // reference staying valid. The connection ends when the context object is destroyed.
    QObject::connect(choices.group(), &ChoiceGroup::chosen, context,
                     [choices, apply](int index) { apply(choices.value(index)); });
}

// Used by both single-direction modes, so that their pickers offer the same options in the same
// order for the one arrow setting they share.
Choices<SingleDirectionArrowStyle> arrowChoices(const QString& objectName)
{
    return choices<SingleDirectionArrowStyle>(
        objectName, QStringLiteral("Arrow Visibility"),
        {{SingleDirectionArrowStyle::withArrow, QStringLiteral("With Arrow")},
         {SingleDirectionArrowStyle::withoutArrows, QStringLiteral("Without Arrows")}},
        Qt::Horizontal);
}

QLabel* logoThumbnail()
{
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("headerLogo"));
    logo->setFixedSize(40, 40);
    const QImage image = applicationLogo();
    // Without a logo image a symbol is centred in the label instead. The label has its fixed size
    // of 40 by 40 either way, so the header's layout does not depend on the image.
    if (image.isNull()) {
        logo->setPixmap(symbolIcon("network", TextStyles::color(Tone::accent)).pixmap(32));
        logo->setAlignment(Qt::AlignCenter);
        return logo;
    }
    logo->setPixmap(roundedPixmap(image, 40, 8));
    return logo;
}

} // namespace

// Builds the page once, from header to login section, and connects both directions: a choice goes
// to the manager, and the manager's preferencesChanged runs update(), which shows the result. The
// widgets are therefore never the source of truth, and a preference changed elsewhere appears here
// in the same way.
PreferencesPage::PreferencesPage(SettingsManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("preferencesPage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 12, 20, 12);
    stack->setSpacing(8);
    stack->addWidget(makeHeader());
    stack->addWidget(TextStyles::divider());
    m_saveError = new AnnouncedLabel(AnnouncedLabel::Kind::alert);
    m_saveError->setObjectName(QStringLiteral("preferencesSaveError"));
    m_saveError->setWordWrap(true);
    TextStyles::apply(m_saveError, Style::caption2, Tone::red);
    // Added to the layout before showSaveError() can make it visible, because a visible widget
    // without a parent would open as a window of its own.
    stack->addWidget(m_saveError);
    showSaveError();
    // Save errors come with a different signal than the preferences do, so they have their own
    // slot and update() does not touch them.
    connect(&m_manager, &SettingsManager::publishedStateChanged, this,
            &PreferencesPage::showSaveError);

    auto* display = new QVBoxLayout;
    display->setSpacing(6);
    display->addWidget(TextStyles::label(QStringLiteral("Display Mode"), Style::headline));
    m_displayMode = choices<DisplayMode>(
        QStringLiteral("displayModePicker"), QStringLiteral("Display Mode"),
        {{DisplayMode::bothDirections, QStringLiteral("Both Directions")},
         {DisplayMode::singleDirectionManual, QStringLiteral("Single Direction — Manual")},
         {DisplayMode::singleDirectionAutomatic, QStringLiteral("Single Direction — Automatic")}});
    // Modes are changed through the manager and not by switching the controls here; update() then
    // shows the controls that belong to the new mode.
    onChoice(this, *m_displayMode, [this](DisplayMode mode) { m_manager.updateDisplayMode(mode); });
    display->addWidget(m_displayMode->group());
    auto* modeControls = new QWidget;
    modeControls->setObjectName(QStringLiteral("modeControls"));
    auto* modeStack = column(modeControls, 0);
    // Replaces the zero margins from column(), so that the controls stand slightly in from the
    // mode picker.
    modeStack->setContentsMargins(4, 4, 0, 0);
    // The controls of all three modes are built now and stay alive. Changing the mode only shows
    // one set and hides the others, so nothing is rebuilt.
    modeStack->addWidget(makeBothDirectionsControls());
    modeStack->addWidget(makeManualControls());
    modeStack->addWidget(makeAutomaticControls());
    display->addWidget(modeControls);
    display->addLayout(makeMeasurementRows());
    stack->addLayout(display);
    stack->addWidget(TextStyles::divider());
    // Follows the login-item manager by itself, so update() has nothing to do for it. Adding it to
    // the layout makes it a child of the page.
    stack->addWidget(new GeneralSection(manager));
    stack->addStretch(1);

    connect(&m_manager, &SettingsManager::preferencesChanged, this, &PreferencesPage::update);
    // Runs last, since it uses the widgets that the make functions stored in members and makes
    // some of them visible. By now the layouts have given them parents, so none opens as a
    // separate window.
    update();
}

// Runs at each publishedStateChanged, which need not concern saving, so it has to do no harm when
// the error is the same as before.
void PreferencesPage::showSaveError()
{
    const auto& error = m_manager.preferencesSaveError();
    const QString text = error
                             ? QStringLiteral("Your choices cannot be saved: %1. They apply until "
                                              "Nimbrel quits.")
                                   .arg(QString::fromStdString(*error))
                             : QString();
    // Set only when it changes: each new text is announced.
    if (text != m_saveError->text()) {
        m_saveError->setText(text);
    }
    // Follows the error itself and stands outside the comparison, so the label is hidden at the
    // start too, when the empty text equals the one it already has.
    m_saveError->setVisible(error.has_value());
}

// What is measured, in which unit, and how the panel shows it, each a line with its title beside
// the choice.
QLayout* PreferencesPage::makeMeasurementRows()
{
    // Returned without a parent; the caller's addLayout() takes it over, and its widgets become
    // children of the page when the whole display column joins the page's layout.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    m_speedUnit = choices<DataUnit>(QStringLiteral("speedUnitPicker"), QStringLiteral("Units"),
                                    {{DataUnit::bytes, QStringLiteral("Bytes per second")},
                                     {DataUnit::bits, QStringLiteral("Bits per second")}},
                                    Qt::Horizontal);
    // The pointer to member names the preference to change, so one manager function serves every
    // row of this grid. Its type has to match the value passed.
    onChoice(this, *m_speedUnit, [this](DataUnit unit) {
        m_manager.updatePreference(&AppPreferences::speedUnit, unit);
    });
    // The picker gets a function rather than a list, because it asks again for the interfaces
    // later. It is a child of the page, so the captured pointer is valid as long as the picker can
    // call it.
    m_interfacePicker = new InterfacePicker([this] { return m_manager.presentInterfaces(); });
    connect(m_interfacePicker, &InterfacePicker::chosen, this, [this](const std::string& name) {
        m_manager.updatePreference(&AppPreferences::measuredInterface, name);
    });
    auto* unitsTitle = subheading(QStringLiteral("Units"));
    auto* interfaceTitle = subheading(QStringLiteral("Interface"));
    // Ties the title to the list, so that assistive technologies can name the list by it. The
    // units need none, as their group is given its title directly.
    interfaceTitle->setBuddy(m_interfacePicker);
    grid->addWidget(unitsTitle, 0, 0);
    grid->addWidget(m_speedUnit->group(), 0, 1, Qt::AlignLeft);
    grid->addWidget(interfaceTitle, 1, 0);
    grid->addWidget(m_interfacePicker, 1, 1, Qt::AlignLeft);

    // What the panel shows: hosts differ in what they can draw, and the automatic choice asks
    // the panel. A list rather than a column of buttons, so that the tab keeps its height.
    m_panelPresentation = new QComboBox;
    m_panelPresentation->setObjectName(QStringLiteral("panelPresentationPicker"));
    for (const auto& [presentation, text] :
         {std::pair{PanelPresentation::automatic, QStringLiteral("Automatic")},
          std::pair{PanelPresentation::speedAsText, QStringLiteral("The speed as text")},
          std::pair{PanelPresentation::speedInIcon, QStringLiteral("The speed in the icon")},
          std::pair{PanelPresentation::iconOnly, QStringLiteral("The icon only")}}) {
        // The raw value travels with each entry, so both directions of the mapping go by value.
        // Entries can be reordered or inserted without changing what a choice means.
        m_panelPresentation->addItem(text, toQString(rawValue(presentation)));
    }
    // The activated signal comes only from the user's choice and not from setCurrentIndex(), so
    // update() can set this list without blocking its signals.
    connect(m_panelPresentation, &QComboBox::activated, this, [this](int index) {
        const auto presentation = fromRawValue<PanelPresentation>(
            m_panelPresentation->itemData(index).toString().toStdString());
        // An entry whose text is no known raw value gives no presentation, and the preference
        // stays as it is.
        if (presentation) {
            m_manager.updatePreference(&AppPreferences::panelPresentation, *presentation);
        }
    });
    m_steadyPanelWidth = new QCheckBox(QStringLiteral("Keep the panel text the same width"));
    m_steadyPanelWidth->setObjectName(QStringLiteral("steadyPanelWidth"));
    // Unlike activated, toggled is also emitted when the code changes the box. update() therefore
    // blocks the signals of this box and the next while it sets them.
    connect(m_steadyPanelWidth, &QCheckBox::toggled, this, [this](bool checked) {
        m_manager.updatePreference(&AppPreferences::steadyPanelWidth, checked);
    });
    // Drawn where the speed is painted into the icon (trays and icon-only panels).
    m_speedGraphInIcon = new QCheckBox(QStringLiteral("Show a small graph behind the speed"));
    m_speedGraphInIcon->setObjectName(QStringLiteral("speedGraphInIcon"));
    connect(m_speedGraphInIcon, &QCheckBox::toggled, this, [this](bool checked) {
        m_manager.updatePreference(&AppPreferences::speedGraphInIcon, checked);
    });
    auto* panelTitle = subheading(QStringLiteral("In the panel, show"));
    panelTitle->setBuddy(m_panelPresentation);
    grid->addWidget(panelTitle, 2, 0);
    grid->addWidget(m_panelPresentation, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_steadyPanelWidth, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_speedGraphInIcon, 4, 1, Qt::AlignLeft);
    // The choices take all spare width, so the titles keep their natural width and the choices
    // line up beside the longest one.
    grid->setColumnStretch(1, 1);
    return grid;
}

// Holds only the name, the version and the tagline, which do not change while the program runs, so
// nothing here is kept in a member or refreshed.
QWidget* PreferencesPage::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(logoThumbnail());
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(TextStyles::label(toQString(AppConfiguration::appName), Style::headline,
                                       Tone::primary, QFont::DemiBold));
    auto* version = TextStyles::label(
        QStringLiteral("Version %1 • %2")
            .arg(QString::fromStdString(AppConfiguration::Version::versionString()),
                 toQString(PlatformTexts::tagline)),
        Style::subheadline, Tone::secondary);
    version->setObjectName(QStringLiteral("headerVersion"));
    // The version and tagline stay on one line, so the header does not grow in height when the
    // window is narrow.
    version->setWordWrap(false);
    names->addWidget(version);
    row->addLayout(names);
    row->addStretch(1);
    return header;
}

// Builds the picker with an empty description and preview below it. Both depend on the chosen
// style and the unit, so update() fills them.
QWidget* PreferencesPage::makeBothDirectionsControls()
{
    m_bothDirectionsControls = new QWidget;
    m_bothDirectionsControls->setObjectName(QStringLiteral("bothDirectionsControls"));
    auto* stack = column(m_bothDirectionsControls, 6);
    stack->addWidget(subheading(QStringLiteral("Presentation Style")));
    m_bothDirectionsStyle = choices<BothDirectionsStyle>(
        QStringLiteral("bothDirectionsStylePicker"), QStringLiteral("Presentation Style"),
        {{BothDirectionsStyle::separateSpeeds, QStringLiteral("Separate Speeds")},
         {BothDirectionsStyle::combinedArrows, QStringLiteral("Combined Arrows")},
         {BothDirectionsStyle::withoutArrows, QStringLiteral("Without Arrows")}});
    onChoice(this, *m_bothDirectionsStyle,
             [this](BothDirectionsStyle style) { m_manager.updateBothDirectionsStyle(style); });
    stack->addWidget(m_bothDirectionsStyle->group());
    m_bothDirectionsDescription = description();
    stack->addWidget(m_bothDirectionsDescription);
    m_bothDirectionsPreview = new PreviewBox;
    stack->addWidget(m_bothDirectionsPreview);
    return m_bothDirectionsControls;
}

// Offers a fixed direction and whether it has an arrow. The two are separate preferences, and the
// preview made here combines them in update().
QWidget* PreferencesPage::makeManualControls()
{
    m_manualControls = new QWidget;
    m_manualControls->setObjectName(QStringLiteral("manualControls"));
    auto* stack = column(m_manualControls, 6);
    stack->addWidget(subheading(QStringLiteral("Selected Direction")));
    m_manualDirection = choices<NetworkDirection>(
        QStringLiteral("directionPicker"), QStringLiteral("Selected Direction"),
        {{NetworkDirection::download, QStringLiteral("Download")},
         {NetworkDirection::upload, QStringLiteral("Upload")}},
        Qt::Horizontal);
    onChoice(this, *m_manualDirection,
             [this](NetworkDirection direction) { m_manager.updateManualDirection(direction); });
    stack->addWidget(m_manualDirection->group());
    stack->addWidget(subheading(QStringLiteral("Arrow Visibility")));
    // Sets the same preference as the arrow picker of the automatic mode. A choice in one reaches
    // the other through update(), so the two cannot disagree.
    m_manualArrows = arrowChoices(QStringLiteral("arrowStylePicker"));
    onChoice(this, *m_manualArrows, [this](SingleDirectionArrowStyle style) {
        m_manager.updateSingleDirectionArrowStyle(style);
    });
    stack->addWidget(m_manualArrows->group());
    m_manualDescription = description();
    stack->addWidget(m_manualDescription);
    m_manualPreview = new PreviewBox;
    stack->addWidget(m_manualPreview);
    return m_manualControls;
}

// Has no direction picker, since the direction follows the traffic here; what is left to choose is
// the arrow.
QWidget* PreferencesPage::makeAutomaticControls()
{
    m_automaticControls = new QWidget;
    m_automaticControls->setObjectName(QStringLiteral("automaticControls"));
    auto* stack = column(m_automaticControls, 6);
    stack->addWidget(subheading(QStringLiteral("Arrow Visibility")));
    m_automaticArrows = arrowChoices(QStringLiteral("arrowStylePicker"));
    onChoice(this, *m_automaticArrows, [this](SingleDirectionArrowStyle style) {
        m_manager.updateSingleDirectionArrowStyle(style);
    });
    stack->addWidget(m_automaticArrows->group());
    // This text is the same for every choice, so it is set here and the label is not kept for
    // update().
    auto* text = description();
    text->setText(QStringLiteral("Automatically displays the direction currently carrying the "
                                 "dominant traffic using hysteresis switching."));
    stack->addWidget(text);
    m_automaticPreview = new PreviewBox;
    stack->addWidget(m_automaticPreview);
    return m_automaticControls;
}

// Shows the manager's preferences in every control and preview, including those of hidden modes,
// so that a mode is up to date the moment it is shown. It must only show: a control that reported
// back from here would change preferences while they are being displayed.
void PreferencesPage::update()
{
    // A copy, so the whole page is drawn from one state even if the manager's preferences change
    // meanwhile.
    const AppPreferences preferences = m_manager.preferences.get();
    const auto downloadColor = MenuBarAppearance::downloadColor;
    const auto uploadColor = MenuBarAppearance::uploadColor;
    const bool withArrow =
        preferences.singleDirectionArrowStyle == SingleDirectionArrowStyle::withArrow;
    // The samples are formatted in the chosen unit, so a change of unit alters every preview as
    // well as the unit picker.
    const ByteFormatter& formatter = ByteFormatter::shared(preferences.speedUnit);
    const QString fast = QString::fromStdString(formatter.formatString(fastSample));
    const QString slow = QString::fromStdString(formatter.formatString(slowSample));
    m_speedUnit->show(preferences.speedUnit);
    m_interfacePicker->showChoice(preferences.measuredInterface);
    // findData() gives -1 for a value that is not in the list, which leaves the list without a
    // selection instead of showing a wrong one.
    m_panelPresentation->setCurrentIndex(
        m_panelPresentation->findData(toQString(rawValue(preferences.panelPresentation))));
    {
        // Without the two blockers setChecked() would emit toggled and write the preference again
        // from within its own update. They end with this scope, before the user can click.
        const QSignalBlocker shownOnly(m_steadyPanelWidth);
        m_steadyPanelWidth->setChecked(preferences.steadyPanelWidth);
        const QSignalBlocker alsoShownOnly(m_speedGraphInIcon);
        m_speedGraphInIcon->setChecked(preferences.speedGraphInIcon);
    }

    m_displayMode->show(preferences.displayMode);
    // The three conditions exclude each other, so at most one set of controls is visible.
    m_bothDirectionsControls->setVisible(preferences.displayMode == DisplayMode::bothDirections);
    m_manualControls->setVisible(preferences.displayMode == DisplayMode::singleDirectionManual);
    m_automaticControls->setVisible(preferences.displayMode ==
                                    DisplayMode::singleDirectionAutomatic);

    m_bothDirectionsStyle->show(preferences.bothDirectionsStyle);
    switch (preferences.bothDirectionsStyle) {
    // Two groups, one per direction, each an arrow in its colour followed by its speed: the fast
    // sample for download, the slow one for upload.
    case BothDirectionsStyle::separateSpeeds:
        m_bothDirectionsDescription->setText(
            QStringLiteral("Display download and upload speeds independently."));
        m_bothDirectionsPreview->showSample({{Part{down(), downloadColor}, Part{fast, {}}},
                                             {Part{up(), uploadColor}, Part{slow, {}}}});
        break;
    // One group with both arrows and a single speed. It is the fast sample, as the larger speed is
    // the dominant one.
    case BothDirectionsStyle::combinedArrows:
        m_bothDirectionsDescription->setText(
            QStringLiteral("Display both direction arrows with the speed of the currently "
                           "dominant direction."));
        m_bothDirectionsPreview->showSample(
            {{Part{down(), downloadColor}, Part{up(), uploadColor}, Part{fast, {}}}});
        break;
    // Built like the separate speeds, but with the text labels in place of the arrow symbols,
    // still in the colours of their directions.
    case BothDirectionsStyle::withoutArrows:
        m_bothDirectionsDescription->setText(
            QStringLiteral("Display download and upload speeds independently with compact text "
                           "labels."));
        m_bothDirectionsPreview->showSample(
            {{Part{toQString(MenuBarAppearance::downloadLabel), downloadColor}, Part{fast, {}}},
             {Part{toQString(MenuBarAppearance::uploadLabel), uploadColor}, Part{slow, {}}}});
        break;
    }

    m_manualDirection->show(preferences.manualDirection);
    m_manualArrows->show(preferences.singleDirectionArrowStyle);
    const bool download = preferences.manualDirection == NetworkDirection::download;
    // Only the word for the direction varies, so the sentence always agrees with the picker above
    // it.
    m_manualDescription->setText(
        QStringLiteral("Continuously display %1 speed. Dominant direction switching will not "
                       "override this.")
            .arg(download ? QStringLiteral("download") : QStringLiteral("upload")));
    PreviewBox::Group manual;
    // The arrow, if wanted, has to go in before the speed, since parts are listed in reading
    // order. Upload with an arrow gives the up symbol and the slow sample; upload without one
    // gives the slow sample alone.
    if (withArrow) {
        manual.push_back(download ? Part{down(), downloadColor} : Part{up(), uploadColor});
    }
    manual.push_back(Part{download ? fast : slow, {}});
    m_manualPreview->showSample({manual});

    m_automaticArrows->show(preferences.singleDirectionArrowStyle);
    PreviewBox::Group automatic;
    // The preview stands for a moment when download dominates, so it uses the down arrow and the
    // fast sample whatever direction is chosen for the manual mode.
    if (withArrow) {
        automatic.push_back(Part{down(), downloadColor});
    }
    automatic.push_back(Part{fast, {}});
    // A still sample cannot show the switching, so a note beside it tells of it. The wording
    // follows the arrow setting, because without arrows there is none that could switch.
    m_automaticPreview->showSample(
        {automatic}, withArrow ? QStringLiteral("(switches to ↑ when upload dominates)")
                               : QStringLiteral("(switches to upload speed when dominant)"));
}

} // namespace nimbrel
