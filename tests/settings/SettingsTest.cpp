// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFixture.h"
#include "offlinedocs/DocumentReaderView.h"
#include "settings/AboutView.h"
#include "settings/AnnouncedLabel.h"
#include "settings/InterfacePicker.h"
#include "usage/MockUsageHistory.h"

#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

using namespace nimbrel;
using nimbrel::testing::runTask;
using Status = LoginItemStatus;

namespace {

using SettingsTest = nimbrel::testing::SettingsFixture;

// Checks the settings view and its manager by clicking real widgets and following each choice to
// where it must arrive. makeManager builds the manager with its view, a test changes a control,
// and refresh lets the result settle before anything is read. A choice is then compared in the
// saved preferences (stored), in the coordinator's published preferences and in the visible texts.
// find gives null for a control that is not on show, so a null result is often the expected
// outcome. Later tests cover failed saves, login items, documents, the window's lifetime and the
// Usage tab. Widgets are looked up again after a rebuild, because the old pointers no longer lead
// to the view on show.
TEST_F(SettingsTest, EachDisplayModeIsSavedAppliedAndSwapsTheControls)
{
    makeManager();
    keepScreenshot("preferences");
    // Found here first, so that the null further down shows the control was taken away and not
    // that its name is wrong.
    ASSERT_NE(find<QWidget>(QStringLiteral("bothDirectionsStylePicker")), nullptr);

    radio(QStringLiteral("Single Direction — Manual"))->click();
    refresh();
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionManual);
    EXPECT_EQ(coordinator->preferences.get().displayMode, DisplayMode::singleDirectionManual);
    EXPECT_EQ(find<QWidget>(QStringLiteral("bothDirectionsStylePicker")), nullptr) << "hidden";
    ASSERT_NE(find<QWidget>(QStringLiteral("directionPicker")), nullptr);
    ASSERT_NE(find<QWidget>(QStringLiteral("arrowStylePicker")), nullptr);

    // Upload without arrows: only the upload sample, and the description names it.
    radio(QStringLiteral("Upload"))->click();
    refresh();
    radio(QStringLiteral("Without Arrows"))->click();
    refresh();
    // A copy of all the saved preferences, so one comparison with the coordinator's covers every
    // field, including those this test did not touch.
    const AppPreferences manual = stored();
    EXPECT_EQ(manual.manualDirection, NetworkDirection::upload);
    EXPECT_EQ(manual.singleDirectionArrowStyle, SingleDirectionArrowStyle::withoutArrows);
    EXPECT_EQ(manual.bothDirectionsStyle, BothDirectionsStyle::separateSpeeds) << "untouched";
    EXPECT_EQ(coordinator->preferences.get(), manual);
    const QStringList shown = texts();
    // The sample traffic is 2.45 MB/s down and 120 KB/s up. With upload chosen, the first figure
    // and the arrow must both be gone.
    EXPECT_TRUE(shown.contains(QStringLiteral("120 KB/s")));
    EXPECT_FALSE(shown.contains(QStringLiteral("2.45 MB/s")));
    EXPECT_FALSE(shown.contains(QStringLiteral("↑")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("modeDescription"))->text(),
              QStringLiteral("Continuously display upload speed. Dominant direction switching "
                             "will not override this."));

    radio(QStringLiteral("Single Direction — Automatic"))->click();
    refresh();
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionAutomatic);
    // The hint is in words because "Without Arrows", picked in the manual mode, carries over: both
    // single direction modes share one arrow style. Choosing "With Arrow" below turns the same
    // hint into one with ↑.
    EXPECT_EQ(find<QLabel>(QStringLiteral("switchHint"))->text(),
              QStringLiteral("(switches to upload speed when dominant)"));
    radio(QStringLiteral("With Arrow"))->click();
    refresh();
    EXPECT_EQ(find<QLabel>(QStringLiteral("switchHint"))->text(),
              QStringLiteral("(switches to ↑ when upload dominates)"));

    // The mode comes first, since the radio button for combined arrows belongs to the controls
    // that this mode brings in.
    radio(QStringLiteral("Both Directions"))->click();
    refresh();
    radio(QStringLiteral("Combined Arrows"))->click();
    refresh();
    EXPECT_EQ(stored().bothDirectionsStyle, BothDirectionsStyle::combinedArrows);
    EXPECT_EQ(find<QLabel>(QStringLiteral("modeDescription"))->text(),
              QStringLiteral("Display both direction arrows with the speed of the currently "
                             "dominant direction."));
    EXPECT_EQ(coordinator->preferences.get(), stored());
}

TEST_F(SettingsTest, TheUnitIsSavedAndThePreviewsFollowIt)
{
    makeManager();
    // Bytes are the starting unit, so the click on bits below is a real change.
    EXPECT_TRUE(radio(QStringLiteral("Bytes per second"))->isChecked());
    EXPECT_TRUE(texts().contains(QStringLiteral("2.45 MB/s")));

    radio(QStringLiteral("Bits per second"))->click();
    refresh();
    EXPECT_EQ(stored().speedUnit, DataUnit::bits) << "in the file, as the next start reads it";
    EXPECT_EQ(coordinator->preferences.get().speedUnit, DataUnit::bits);
    // 2 450 000 and 120 000 bytes per second.
    EXPECT_TRUE(texts().contains(QStringLiteral("19.6 Mb/s")));
    // Eight bits to a byte: 2 450 000 × 8 = 19 600 000, shown as 19.6 Mb/s, and 120 000 × 8 = 960
    // 000, shown as 960 Kb/s.
    EXPECT_TRUE(texts().contains(QStringLiteral("960 Kb/s")));
    EXPECT_FALSE(texts().contains(QStringLiteral("2.45 MB/s")));
    // The manual mode brings in its own preview after the unit was chosen, so it has to pick up
    // the unit as it is built, not by hearing of the change.
    radio(QStringLiteral("Single Direction — Manual"))->click();
    refresh();
    EXPECT_TRUE(texts().contains(QStringLiteral("19.6 Mb/s"))) << "every mode's preview";

    // Reopened, the window shows the stored choice.
    makeManager();
    refresh();
    EXPECT_TRUE(radio(QStringLiteral("Bits per second"))->isChecked());
    radio(QStringLiteral("Bytes per second"))->click();
    refresh();
    EXPECT_EQ(stored().speedUnit, DataUnit::bytes);
}

// How the panel shows the speed, and whether its text keeps one width: saved, published to the
// panel, and shown again on the next opening.
TEST_F(SettingsTest, ThePanelsPresentationAndSteadyWidthAreSaved)
{
    makeManager();
    auto* picker = find<QComboBox>(QStringLiteral("panelPresentationPicker"));
    auto* steady = find<QCheckBox>(QStringLiteral("steadyPanelWidth"));
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(steady, nullptr);
    QStringList choices;
    for (int index = 0; index < picker->count(); ++index) {
        choices.append(picker->itemText(index));
    }
    // The order is part of the check, because the loop below chooses entries by index.
    EXPECT_EQ(
        choices,
        (QStringList{QStringLiteral("Automatic"), QStringLiteral("The speed as text"),
                     QStringLiteral("The speed in the icon"), QStringLiteral("The icon only")}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Automatic"));
    EXPECT_TRUE(steady->isChecked());
    EXPECT_EQ(steady->text(), QStringLiteral("Keep the panel text the same width"));

    // Index 0 is left out since Automatic is already selected and would change nothing. The round
    // ends on index 1, which is what the reopened window must show at the end.
    for (const auto& [index, presentation] :
         {std::pair{2, PanelPresentation::speedInIcon}, std::pair{3, PanelPresentation::iconOnly},
          std::pair{1, PanelPresentation::speedAsText}}) {
        // As a choice from the open list arrives.
        picker->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the test emits it itself.
        Q_EMIT picker->activated(index);
        refresh();
        EXPECT_EQ(stored().panelPresentation, presentation) << index;
        EXPECT_EQ(coordinator->preferences.get().panelPresentation, presentation);
    }
    // This box starts checked and the graph's box starts unchecked, so one click on each tests
    // saving in both directions.
    steady->click();
    refresh();
    EXPECT_FALSE(stored().steadyPanelWidth);
    EXPECT_FALSE(coordinator->preferences.get().steadyPanelWidth);
    auto* graph = find<QCheckBox>(QStringLiteral("speedGraphInIcon"));
    EXPECT_EQ(graph->text(), QStringLiteral("Show a small graph behind the speed"));
    EXPECT_FALSE(graph->isChecked());
    graph->click();
    refresh();
    EXPECT_TRUE(stored().speedGraphInIcon);
    EXPECT_TRUE(coordinator->preferences.get().speedGraphInIcon);
    // Scrolled to the panel's choices, which lie below the window's default height.
    for (auto* area : shown()->findChildren<QScrollArea*>()) {
        area->ensureWidgetVisible(graph);
    }
    keepScreenshot("settings-panel");

    // A new manager and view have only the saved preferences to start from, so what they show was
    // really stored.
    makeManager();
    refresh();
    EXPECT_EQ(find<QComboBox>(QStringLiteral("panelPresentationPicker"))->currentText(),
              QStringLiteral("The speed as text"));
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("steadyPanelWidth"))->isChecked());
}

// Automatic first, then the interfaces present now with their kind (read again when the list
// opens), and the stored one while it is absent; the choice is stored for the next start.
TEST_F(SettingsTest, TheMeasuredInterfaceIsChosenFromThoseThatArePresent)
{
    using Type = NetworkInterface::InterfaceType;
    makeManager();
    // The list is deliberately not in menu order and includes loopback. The picker must put
    // enp0s31f6 before wlp2s0 and leave lo out.
    std::vector<NetworkInterface> present{
        {"wlp2s0", 3, Type::wifi}, {"enp0s31f6", 2, Type::ethernet}, {"lo", 1, Type::loopback}};
    // The list is captured by reference, so an interface erased from it later is missing the next
    // time the picker reads it.
    manager->setInterfaceListing([&present] { return present; });
    auto* picker = find<InterfacePicker>(QStringLiteral("measuredInterfacePicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Measured Interface"));
    const auto items = [picker] {
        QStringList titles;
        for (int i = 0; i < picker->count(); ++i) {
            titles.push_back(picker->itemText(i));
        }
        return titles;
    };
    // Opening the list makes the picker read the interfaces again; it is closed at once because
    // the entries stay.
    picker->showPopup();
    picker->hidePopup();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Automatic (follows your connection)"),
                                    QStringLiteral("enp0s31f6 (Ethernet)"),
                                    QStringLiteral("wlp2s0 (Wi-Fi)")}));
    EXPECT_EQ(picker->currentIndex(), 0);

    picker->setFocus();
    // Entry 2 is wlp2s0, after Automatic and enp0s31f6.
    picker->activated(2); // as a click on the entry reports it
    refresh();
    // The bare name is stored, without the "(Wi-Fi)" that the entry shows.
    EXPECT_EQ(stored().measuredInterface, "wlp2s0");
    EXPECT_EQ(coordinator->preferences.get().measuredInterface, "wlp2s0");

    // Unplugged: still the choice, and said to be absent.
    present.erase(present.begin());
    makeManager();
    // The listing belongs to the manager, so the new one has to be given it again.
    manager->setInterfaceListing([&present] { return present; });
    picker = find<InterfacePicker>(QStringLiteral("measuredInterfacePicker"));
    picker->showPopup();
    picker->hidePopup();
    // The absent interface stays selected and is marked. Falling back to Automatic here would
    // silently drop the user's choice.
    EXPECT_EQ(picker->currentText(), QStringLiteral("wlp2s0 (not present)"));
    picker->activated(0);
    refresh();
    EXPECT_EQ(stored().measuredInterface, "") << "automatic again";
}

// A save that cannot be written is shown in the window, as an alert a screen reader hears, until
// a save succeeds; the choice applies meanwhile.
TEST_F(SettingsTest, AFailedSaveIsShownUntilASaveSucceeds)
{
    makeManager();
    // A regular file where the preferences' folder belongs: no write succeeds, even as root.
    std::filesystem::remove_all(file.parent_path());
    // The temporary stream creates the file and closes it at the end of the statement.
    std::ofstream(file.parent_path()) << "in the way";
    // The obstacle alone shows nothing: the message comes with the first save that fails.
    ASSERT_EQ(find<AnnouncedLabel>(QStringLiteral("preferencesSaveError")), nullptr);

    radio(QStringLiteral("Single Direction — Manual"))->click();
    refresh();
    auto* error = find<AnnouncedLabel>(QStringLiteral("preferencesSaveError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), AnnouncedLabel::Kind::alert);
    // Start, end and path are checked separately, because the reason between them comes from the
    // system and its wording can differ.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Your choices cannot be saved: ")))
        << error->text().toStdString();
    EXPECT_TRUE(error->text().endsWith(QStringLiteral(". They apply until Nimbrel quits.")))
        << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(QString::fromStdString(file.parent_path().string())))
        << error->text().toStdString();
    // The panel works with the new mode although the file could not be written.
    EXPECT_EQ(coordinator->panelState().preferences.displayMode,
              DisplayMode::singleDirectionManual);

    // With the obstacle gone the next save can create the folder again. It takes another choice to
    // trigger that save, and its success removes the message.
    std::filesystem::remove(file.parent_path());
    radio(QStringLiteral("Single Direction — Automatic"))->click();
    refresh();
    EXPECT_EQ(find<AnnouncedLabel>(QStringLiteral("preferencesSaveError")), nullptr);
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionAutomatic);
}

// The views follow the managers' signals, which come once the new value is stored: a view that
// reads the manager then reads what it was told.
TEST_F(SettingsTest, TheManagersSignalsComeOnceTheValueIsStored)
{
    makeManager();
    // Each handler notes whether the manager already held the new value at the moment the signal
    // came. A signal sent too early would leave a false here.
    std::vector<bool> agreed;
    QObject::connect(manager.get(), &SettingsManager::selectedTabChanged,
                     [&](SettingsTab tab) { agreed.push_back(manager->selectedTab.get() == tab); });
    QObject::connect(manager.get(), &SettingsManager::preferencesChanged,
                     [&](const AppPreferences& value) {
                         agreed.push_back(manager->preferences.get() == value);
                     });
    // This signal carries no value to compare, so the handler reads isProcessing itself; it is
    // true only if it was stored before the signal.
    QObject::connect(loginItems.get(), &LoginItemManager::stateChanged,
                     [&] { agreed.push_back(loginItems->isProcessing.get()); });
    radio(QStringLiteral("Single Direction — Manual"))->click();
    manager->selectedTab.set(SettingsTab::about);
    loginItems->isProcessing.set(true);
    // Exactly three entries: each change sent its signal once, and did so directly, as no refresh
    // runs in between.
    EXPECT_EQ(agreed, (std::vector<bool>{true, true, true}));
}

TEST_F(SettingsTest, EachLoginItemStatusShowsItsLine)
{
    struct Case {
        Status status;
        QString line; // empty: no status line
    };
    const Case cases[] = {
        {Status::enabled, QStringLiteral("Registered with your desktop's startup applications")},
        {Status::requiresApproval,
         QStringLiteral("Startup is switched off in your desktop's settings")},
        {Status::notFound, QStringLiteral("Login item not registered with current environment")},
        {Status::notRegistered, {}},
    };
    for (const Case& c : cases) {
        // Every case gets a manager of its own, so no line or button from the status before can be
        // left over.
        makeManager(c.status);
        auto* line = find<QLabel>(QStringLiteral("loginItemStatusText"));
        if (c.line.isEmpty()) {
            EXPECT_EQ(line, nullptr) << rawValue(c.status);
        } else {
            ASSERT_NE(line, nullptr) << rawValue(c.status);
            EXPECT_EQ(line->text(), c.line);
        }
        // The switch tells whether the program really starts at login. While approval is missing
        // it stays off, even though a status line is shown.
        EXPECT_EQ(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isChecked(),
                  c.status == Status::enabled);
        // Comparing two truth values covers both sides: the button is there when approval is
        // needed and absent in the other three cases.
        EXPECT_EQ(find<QPushButton>(QStringLiteral("openLoginItemsSettings")) != nullptr,
                  c.status == Status::requiresApproval);
    }
    // The approval case shows its link, not the error, and the link opens the desktop's tool.
    makeManager(Status::requiresApproval);
    // An error is set on purpose while approval is missing, so that both messages have a reason to
    // appear and the choice between them is tested.
    loginItems->lastErrorMessage.set("something");
    refresh();
    EXPECT_EQ(find<QLabel>(QStringLiteral("loginItemError")), nullptr);
    find<QPushButton>(QStringLiteral("openLoginItemsSettings"))->click();
    EXPECT_EQ(provider->openSettingsCount(), 1);
}

TEST_F(SettingsTest, AFailingLaunchAtLoginShowsTheErrorAndStoresTheTruth)
{
    makeManager();
    // The next registration fails with this text, which must reach the window unchanged.
    provider->setShouldThrowOnRegister(LoginItemError("The autostart folder is read-only"));
    std::vector<bool> processing;
    auto subscription =
        loginItems->isProcessing.subscribe([&](bool value) { processing.push_back(value); });
    find<QCheckBox>(QStringLiteral("launchAtLogin"))->click();
    refresh();
    // The first false is the current value, delivered on subscribing. Then true marks the start of
    // the request and false its end, so a failure also has to clear the flag, or the switch would
    // stay disabled.
    EXPECT_EQ(processing, (std::vector<bool>{false, true, false}));
    auto* error = find<QLabel>(QStringLiteral("loginItemError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("The autostart folder is read-only"));
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(0xd7, 0x30, 0x2a));
    // The click had turned the switch on. After the failure the switch, the preferences in memory
    // and the saved ones must all say off, since nothing was registered.
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isChecked());
    EXPECT_FALSE(manager->preferences.get().launchAtLogin);
    EXPECT_FALSE(stored().launchAtLogin);

    // Taking the error away lets the same click succeed, which must also remove the old message.
    provider->setShouldThrowOnRegister(std::nullopt);
    find<QCheckBox>(QStringLiteral("launchAtLogin"))->click();
    refresh();
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isChecked());
    EXPECT_EQ(find<QLabel>(QStringLiteral("loginItemError")), nullptr);
    EXPECT_TRUE(stored().launchAtLogin);
}

TEST_F(SettingsTest, WhileTheDesktopIsAskedTheToggleWaits)
{
    makeManager();
    // Setting the flag by hand holds the state between question and answer, which a click would
    // pass through too quickly to look at.
    loginItems->isProcessing.set(true);
    refresh();
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isEnabled());
    EXPECT_NE(find<QProgressBar>(QStringLiteral("launchAtLoginProgress")), nullptr);
    loginItems->isProcessing.set(false);
    refresh();
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isEnabled());
    // The progress bar goes away with the request instead of staying behind at rest.
    EXPECT_EQ(find<QProgressBar>(QStringLiteral("launchAtLoginProgress")), nullptr);
}

TEST_F(SettingsTest, DocumentsOpenFromTheTabAndTheAboutPageAndBackReturns)
{
    makeManager();
    auto* tabs = find<QTabBar>(QStringLiteral("settingsTabs"));
    ASSERT_NE(tabs, nullptr);
    // Index 2 is Documentation; changing the tab bar has to move the manager's selectedTab with
    // it.
    tabs->setCurrentIndex(2);
    refresh();
    EXPECT_EQ(manager->selectedTab.get(), SettingsTab::documentation);
    keepScreenshot("documentation");
    ASSERT_NE(find<QScrollArea>(QStringLiteral("tabScroll")), nullptr);
    find<QPushButton>(QStringLiteral("document-USAGE_GUIDE"))->click();
    refresh();
    auto* reader = view->reader();
    // An ASSERT, because the lines below use the reader and would crash on null.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->document(), DocumentationDocument::usageGuide);
    keepScreenshot("document");
    reader->backButton()->click();
    refresh();
    EXPECT_NE(find<QPushButton>(QStringLiteral("document-USAGE_GUIDE")), nullptr)
        << "back on the Documentation tab";

    // No reader is left after going back, so reader() being null means that no document is open.
    EXPECT_EQ(view->reader(), nullptr);
    tabs->setCurrentIndex(3);
    refresh();
    keepScreenshot("about");
    // The About page is not inside the scroll area that other tabs use, and the check below makes
    // sure it shows no scroll bar of its own.
    EXPECT_EQ(find<QScrollArea>(QStringLiteral("tabScroll")), nullptr);
    auto* about = find<AboutView>(QStringLiteral("aboutView"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const std::pair<QString, DocumentationDocument> links[] = {
        {QStringLiteral("Terms & Conditions"), DocumentationDocument::termsAndConditions},
        {QStringLiteral("Privacy Policy"), DocumentationDocument::privacyPolicy},
        {QStringLiteral("Setup Guide"), DocumentationDocument::setupGuide},
        {QStringLiteral("Usage Guide"), DocumentationDocument::usageGuide},
    };
    for (const auto& [title, document] : links) {
        QPushButton* link = nullptr;
        for (auto* button : view->findChildren<QPushButton*>()) {
            // isVisibleTo asks whether the button would show if the view did, which also works
            // while the view itself is not on screen. In a button's text "&&" stands for one "&",
            // so "Terms && Conditions" is turned into the title the user reads.
            if (button->isVisibleTo(view.get()) &&
                QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) ==
                    title) {
                link = button;
            }
        }
        ASSERT_NE(link, nullptr) << title.toStdString();
        link->click();
        refresh();
        EXPECT_EQ(manager->viewingDocument.get(), document) << title.toStdString();
        // Closing the document through the manager brings the page's links back before the next
        // round looks for its button.
        manager->viewingDocument.set(std::nullopt);
        refresh();
        // A document opened from here leaves the selected tab alone, so going back returns to
        // About and not to Documentation.
        EXPECT_EQ(manager->selectedTab.get(), SettingsTab::about);
    }
}

TEST_F(SettingsTest, AClosedWindowIsReleasedAndTheNextOpensWhereItWas)
{
    makeManager();
    view.reset();
    manager->showSettingsWindow();
    // A QPointer, so the test can see below that the widgets were destroyed and not just hidden.
    QPointer<QWidget> first = manager->window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Nimbrel Settings"));
    EXPECT_EQ(first->minimumSize(), QSize(460, 500));
    // A second request while the window is open must bring up the same window.
    manager->showSettingsWindow();
    EXPECT_EQ(manager->window(), first) << "one window at a time";
    EXPECT_TRUE(manager->isWindowOpen());

    // Scrolled down the Documentation tab, then closed by the user. (Shorter than it may be, so
    // that there is something to scroll.)
    for (QWidget* widget :
         {first.data(), static_cast<QWidget*>(first->findChild<SettingsView*>())}) {
        widget->setMinimumSize(0, 0);
    }
    // 300 is below the window's minimum height of 500, and the view has a minimum of its own, so
    // both limits were lifted first.
    first->resize(480, 300);
    manager->selectedTab.set(SettingsTab::documentation);
    refresh();
    auto* documentation = first->findChild<SettingsView*>()->scrollArea(SettingsTab::documentation);
    // A scroll bar limits its value to its maximum. With a maximum of 20 or less, the position
    // restored later could match just by being at the end.
    ASSERT_GT(documentation->verticalScrollBar()->maximum(), 20);
    documentation->verticalScrollBar()->setValue(20);
    first->close();
    // The window counts as closed at once, while its widgets are released only when events are
    // handled, hence the refresh before the pointer is checked.
    EXPECT_FALSE(manager->isWindowOpen());
    refresh();
    EXPECT_EQ(first, nullptr) << "its widgets are released";

    manager->showSettingsWindow();
    QWidget* second = manager->window();
    ASSERT_NE(second, nullptr);
    // The second window comes with the usual minimums, so they are lifted again to give it the
    // same size and the same distance to scroll.
    for (QWidget* widget : {second, static_cast<QWidget*>(second->findChild<SettingsView*>())}) {
        widget->setMinimumSize(0, 0);
    }
    second->resize(480, 300);
    refresh();
    auto* reopened = second->findChild<SettingsView*>();
    EXPECT_EQ(reopened->tabBar()->currentIndex(), 2);
    // The first window no longer exists, so both tab and scroll position must have been kept
    // outside its widgets.
    EXPECT_EQ(reopened->scrollArea(SettingsTab::documentation)->verticalScrollBar()->value(), 20);

    // Closing through the manager lets go of the window at once: no refresh is needed before
    // window() gives null.
    manager->closeSettingsWindow();
    EXPECT_EQ(manager->window(), nullptr);
    EXPECT_FALSE(manager->isWindowOpen());
}

TEST_F(SettingsTest, TheWindowFollowsThePublishedChoicesAndChangesOnlyTheClickedOne)
{
    // These three values differ from the starting ones, so finding them in the window proves that
    // they were loaded.
    AppPreferences saved;
    saved.displayMode = DisplayMode::singleDirectionManual;
    saved.manualDirection = NetworkDirection::upload;
    saved.singleDirectionArrowStyle = SingleDirectionArrowStyle::withoutArrows;
    store->savePreferencesNow(saved);
    // As in the program, the window's manager exists before the coordinator has loaded anything.
    makeManager();
    // The manager was built before this load, so it has to follow the change; reading the
    // preferences once when it is built would leave it with the old ones.
    runTask(coordinator->start());
    EXPECT_EQ(manager->preferences.get(), saved);
    EXPECT_EQ(&manager->preferences.get(), &coordinator->panelState().preferences)
        << "the window reads the coordinator's preferences, not a copy of them";
    refresh();
    EXPECT_TRUE(radio(QStringLiteral("Single Direction — Manual"))->isChecked());
    EXPECT_TRUE(radio(QStringLiteral("Upload"))->isChecked());

    // Changed elsewhere (another process, or by hand), then picked up from the file.
    AppPreferences elsewhere = saved;
    elsewhere.bothDirectionsStyle = BothDirectionsStyle::withoutArrows;
    store->savePreferencesNow(elsewhere);
    // Hands the coordinator the new value as it is taken over from the file. The window must see
    // it without being reopened.
    coordinator->takeStoredPreferences(elsewhere);
    EXPECT_EQ(manager->preferences.get(), elsewhere);

    radio(QStringLiteral("Download"))->click();
    refresh();
    // Only the direction may differ from the values taken over. A view that wrote back what it had
    // read on opening would undo the arrow style changed elsewhere, and this comparison would
    // fail.
    AppPreferences expected = elsewhere;
    expected.manualDirection = NetworkDirection::download;
    EXPECT_EQ(coordinator->preferences.get(), expected);
    EXPECT_EQ(manager->preferences.get(), expected);
    EXPECT_EQ(stored(), expected);
}

} // namespace

// The Usage tab shows the owner's figures, each named for a screen reader; its choices are saved
// once entered, and the history is forgotten only when the question is answered yes.
TEST_F(SettingsTest, TheUsageTabShowsTheFiguresSavesItsChoicesAndAsksBeforeForgetting)
{
    // The test keeps its own share of the mock, to set its report and error and to count the calls
    // made through the manager.
    auto history = std::make_shared<MockUsageHistory>();
    UsageReport report;
    // The figures agree with each other: the month began yesterday, so today and yesterday add up
    // to it (1.24 GB + 2 MB = 1.242 GB down, 56 + 45.6 = 101.6 MB up), and so do the two
    // interfaces. Keep that when changing one of them.
    report.day = {2027, 1, 2};
    report.monthStart = {2027, 1, 1};
    report.today = {1'240'000'000, 56'000'000};
    report.yesterday = {2'000'000, 45'600'000};
    report.lastSevenDays = {9'870'000'000, 321'000'000};
    report.thisMonth = {1'242'000'000, 101'600'000};
    report.lastMonth = {35'400'000'000, 2'100'000'000};
    report.interfaces = {{"", "wlp2s0", {1'200'000'000, 100'000'000}},
                         {"", "wwan0", {42'000'000, 1'600'000}}};
    history->report = report;
    makeManager();
    // The history is in place before the tab is shown, because showing is what reads it.
    manager->setUsageHistory(history);
    manager->selectedTab.set(SettingsTab::usage);
    shown()->show(); // the figures are read when the tab shows
    refresh();
    keepScreenshot("usage");

    QStringList names;
    for (auto* label : shown()->findChildren<QLabel*>()) {
        // Labels without an accessible name are left out, so the list holds just the figures and
        // texts that were named for a screen reader.
        if (label->isVisibleTo(shown()) && !label->accessibleName().isEmpty()) {
            names.push_back(label->accessibleName());
        }
    }
    // Totals are added first and then rounded: today 1.24 GB + 56 MB = 1.296 GB, shown as 1.3 GB,
    // and last month 35.4 + 2.1 = 37.5 GB.
    for (const char* name :
         {"Today, download: 1.24 GB", "Today, total: 1.3 GB", "Yesterday, upload: 45.6 MB",
          "Last 7 days, download: 9.87 GB", "Last month, total: 37.5 GB"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name)))
            << name << " in " << names.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_TRUE(texts().contains(QStringLiteral("wwan0: 42 MB down, 1.6 MB up")));
    EXPECT_TRUE(texts().contains(QStringLiteral("This month began on 1 January.")));

    find<QCheckBox>(QStringLiteral("allowanceWarnings"))->click();
    auto* allowance = find<QSpinBox>(QStringLiteral("monthlyAllowance"));
    allowance->setFocus();
    // Selecting the old number makes the typed digits replace it instead of being added to it.
    allowance->selectAll();
    QTest::keyClicks(allowance, QStringLiteral("20"));
    refresh();
    // 50 is the value from before. Saving on each key would store a 2 on the way to 20.
    EXPECT_EQ(stored().monthlyAllowance.value(), 50) << "not saved while being typed";
    // Return ends the entry, and that is what saves it.
    QTest::keyClick(allowance, Qt::Key_Return);
    refresh();
    EXPECT_TRUE(stored().allowanceWarnings);
    EXPECT_EQ(stored().monthlyAllowance.value(), 20);
    // A value set in one step, as opposed to typed digits, is saved without Return.
    find<QSpinBox>(QStringLiteral("usageMonthStartDay"))->setValue(15);
    find<QCheckBox>(QStringLiteral("countOnlyMeteredConnections"))->click();
    refresh();
    EXPECT_EQ(stored().usageMonthStartDay.value(), 15);
    EXPECT_TRUE(stored().countOnlyMeteredConnections);
    EXPECT_EQ(coordinator->preferences.get(), stored());

    // Refreshes before it looks, so a question just asked is there and one just answered is gone.
    // It gives null when none is open, and callers ask again each time instead of keeping a
    // pointer to a box that may be released.
    const auto question = [this]() -> QMessageBox* {
        refresh();
        return shown()->findChild<QMessageBox*>(QStringLiteral("forgetUsageQuestion"));
    };
    // The click returns while the question is still open. If the box ran an event loop of its own
    // here, the test would never get to answer it.
    find<QPushButton>(QStringLiteral("forgetUsageHistory"))->click();
    ASSERT_NE(question(), nullptr);
    question()->button(QMessageBox::Cancel)->click();
    // Cancelling must leave the history alone and take the question away.
    EXPECT_EQ(history->forgetCallCount, 0) << "cancelled";
    EXPECT_EQ(question(), nullptr);

    find<QPushButton>(QStringLiteral("forgetUsageHistory"))->click();
    ASSERT_NE(question(), nullptr);
    for (QAbstractButton* button : question()->buttons()) {
        // Found by the text the user reads, which also checks that the button says what it does.
        if (button->text() == QStringLiteral("Forget")) {
            button->click();
        }
    }
    refresh();
    EXPECT_EQ(history->forgetCallCount, 1);
    // The tab shows the emptied history right away, without being left and opened again.
    EXPECT_TRUE(texts().contains(QStringLiteral("0 B")));
    EXPECT_FALSE(texts().contains(QStringLiteral("1.24 GB")));

    // The mock now fails with this text, and the question is asked and answered as before.
    history->forgetError = "the disk is full";
    find<QPushButton>(QStringLiteral("forgetUsageHistory"))->click();
    for (QAbstractButton* button : question()->buttons()) {
        if (button->text() == QStringLiteral("Forget")) {
            button->click();
        }
    }
    refresh();
    // The reason is set into a full sentence, with the period added by the view, so an error text
    // should come without one.
    EXPECT_EQ(find<QLabel>(QStringLiteral("forgetUsageOutcome"))->text(),
              QStringLiteral("The history cannot be forgotten: the disk is full."));
}
