// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window used from the keyboard and by assistive technologies, with real key events
// on real widgets: focus stays where the user is, the desktop's keys work, every control has a
// name, and a choice made through an accessibility action is applied and saved like a click.
#include "SettingsFixture.h"
#include "offlinedocs/DocumentReaderView.h"
#include "settings/DocumentationPage.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace nimbrel;
using Status = LoginItemStatus;

namespace {

// Drives the real settings window through key presses and accessibility actions, then checks where
// the focus went, what the screen shows and what was saved. Each test calls openWindow before it
// sends a key or reads a control, because that builds the manager and makes the window active.
// From there press sends one key to whatever holds the focus and refreshes, so the next
// expectation reads the settled state. tabOrder is built on press and turns a walk with Tab into a
// list of names. A choice is checked in the saved preferences through stored, and in several tests
// also in the coordinator's published ones.
class SettingsKeyboardTest : public nimbrel::testing::SettingsFixture {
protected:
    // The real window, shown and active, so that keys reach it as they would on a desktop.
    QWidget* openWindow(Status status = Status::notRegistered)
    {
        makeManager(status);
        // The view that makeManager leaves in the fixture goes before the window opens, so that
        // two sets of the same controls do not exist side by side.
        view.reset();
        manager->showSettingsWindow();
        QWidget* window = manager->window();
        window->activateWindow();
        // Activation arrives later, from the window system, and QApplication has no focus widget
        // until then. This is an EXPECT because the fatal ASSERT form cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        refresh();
        return window;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no focus widget, the key goes to the active window, since keyClick needs a widget
        // to send to.
        QWidget* target = focused() ? focused() : QApplication::activeWindow();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        // Changes the key sets off, such as swapped controls or a closed window, are in place when
        // press returns.
        refresh();
    }

    QTabBar* tabs() const { return find<QTabBar>(QStringLiteral("settingsTabs")); }

    // What Tab visits from the tab row until it comes back, by the names a user would hear.
    QStringList tabOrder()
    {
        tabs()->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // The bound ends the walk if the focus never returns to the tab row. The longest list
        // expected here has 10 stops, so 20 leaves room.
        for (int step = 0; step < 20; ++step) {
            QWidget* widget = focused();
            // At step 0 the focus is on the tab row itself; without the check on step the loop
            // would end there with an empty list.
            if (!widget || (step > 0 && widget == tabs())) {
                break;
            }
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            // Radio buttons, check boxes and push buttons give their text. The tab row and the
            // pickers are not buttons, so they appear under their object names, such as
            // "settingsTabs".
            visited.push_back(button ? button->text() : widget->objectName());
            press(Qt::Key_Tab);
        }
        return visited;
    }
};

TEST_F(SettingsKeyboardTest, ArrowKeysMoveThroughAGroupAndEachStepIsAppliedAndSaved)
{
    openWindow();
    QRadioButton* both = radio(QStringLiteral("Both Directions"));
    both->setFocus(Qt::TabFocusReason);

    press(Qt::Key_Down);
    EXPECT_EQ(focused(), radio(QStringLiteral("Single Direction — Manual")));
    EXPECT_TRUE(radio(QStringLiteral("Single Direction — Manual"))->isChecked());
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionManual);
    // The manual mode's picker exists now, so the controls were swapped while the focus stayed on
    // the radio button.
    ASSERT_NE(find<QWidget>(QStringLiteral("directionPicker")), nullptr) << "its controls show";

    press(Qt::Key_Down); // the second step works too: the focus is still in the group
    EXPECT_EQ(focused(), radio(QStringLiteral("Single Direction — Automatic")));
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionAutomatic);
    EXPECT_EQ(coordinator->preferences.get().displayMode, DisplayMode::singleDirectionAutomatic);

    // Two steps up undo the two steps down: Automatic to Manual, then Manual to Both Directions.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), both);
    EXPECT_EQ(stored().displayMode, DisplayMode::bothDirections);

    // Into the next group with Tab, and through it with the arrows.
    press(Qt::Key_Tab);
    // One Tab leaves the whole group: the unselected radio buttons are not stops of their own,
    // arrows reach them.
    EXPECT_EQ(focused(), radio(QStringLiteral("Separate Speeds")));
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), radio(QStringLiteral("Combined Arrows")));
    EXPECT_EQ(stored().bothDirectionsStyle, BothDirectionsStyle::combinedArrows);
    // Combined arrows share one figure, that of the dominant direction: the sample has 2.45 MB/s
    // down against 120 KB/s up, so the download speed is the one named.
    EXPECT_EQ(find<QWidget>(QStringLiteral("previewBox"))->accessibleName(),
              QStringLiteral("Preview: ↓ ↑ 2.45 MB/s"));
}

TEST_F(SettingsKeyboardTest, TabVisitsTheControlsFromTopToBottom)
{
    // This status adds the button for the desktop's startup settings, the last of the ten stops.
    openWindow(Status::requiresApproval);
    EXPECT_EQ(tabOrder(),
              (QStringList{QStringLiteral("settingsTabs"), QStringLiteral("Both Directions"),
                           QStringLiteral("Separate Speeds"), QStringLiteral("Bytes per second"),
                           QStringLiteral("measuredInterfacePicker"),
                           QStringLiteral("panelPresentationPicker"),
                           QStringLiteral("Keep the panel text the same width"),
                           QStringLiteral("Show a small graph behind the speed"),
                           QStringLiteral("Launch at Login"),
                           QStringLiteral("Open Startup Applications Settings")}));

    // The mode is changed through the manager instead of a key, so the second walk starts from
    // controls that were swapped without the user's focus being involved.
    manager->updateDisplayMode(DisplayMode::singleDirectionManual);
    refresh();
    const QStringList manual = tabOrder();
    // Entries 1 to 9 are compared: entry 0 is the tab row, and the tenth stop, the startup
    // settings button, was covered by the first list.
    EXPECT_EQ(manual.mid(1, 9),
              (QStringList{QStringLiteral("Single Direction — Manual"), QStringLiteral("Download"),
                           QStringLiteral("With Arrow"), QStringLiteral("Bytes per second"),
                           QStringLiteral("measuredInterfacePicker"),
                           QStringLiteral("panelPresentationPicker"),
                           QStringLiteral("Keep the panel text the same width"),
                           QStringLiteral("Show a small graph behind the speed"),
                           QStringLiteral("Launch at Login")}));

    // And each stop lies below the one before.
    tabs()->setFocus(Qt::TabFocusReason);
    // Starting at -1 lets the first stop pass even if it sits at the very top, y = 0.
    int previous = -1;
    for (int step = 0; step < manual.size(); ++step) {
        // Positions are taken in the window's coordinates, because controls in different
        // containers cannot be compared by their own y.
        const int top = focused()->mapTo(focused()->window(), QPoint(0, 0)).y();
        EXPECT_GT(top, previous) << manual[step].toStdString();
        previous = top;
        press(Qt::Key_Tab);
    }
}

TEST_F(SettingsKeyboardTest, TheDesktopsKeysSwitchTabsGoBackAndClose)
{
    // A QPointer turns null when the widget is destroyed, which is how the test tells a released
    // window from a hidden one.
    QPointer<QWidget> window = openWindow();
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        SettingsTab then;
    } const steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, SettingsTab::usage},
        {Qt::Key_PageDown, Qt::ControlModifier, SettingsTab::documentation},
        {Qt::Key_Tab, Qt::ControlModifier, SettingsTab::about},
        {Qt::Key_Tab, Qt::ControlModifier, SettingsTab::preferences}, // round again
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, SettingsTab::about},
        {Qt::Key_PageUp, Qt::ControlModifier, SettingsTab::documentation},
    };
    // The steps form one path from Preferences, each starting where the last one ended. They
    // finish on Documentation, which the arrow keys below and the card after them rely on.
    for (const Step& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(manager->selectedTab.get(), step.then) << step.key;
        // The enum's values double as tab indexes, so SettingsTab and the tab bar must keep the
        // same order.
        EXPECT_EQ(tabs()->currentIndex(), static_cast<int>(step.then));
    }

    // The tab row itself: the arrows move the selection.
    tabs()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Left);
    EXPECT_EQ(manager->selectedTab.get(), SettingsTab::usage);
    press(Qt::Key_Right);
    EXPECT_EQ(manager->selectedTab.get(), SettingsTab::documentation);

    // A document opened from the keyboard, and each way back to the list, to the same card.
    auto* page = window->findChild<DocumentationPage*>();
    QPushButton* card = page->card(DocumentationDocument::setupGuide);
    for (const auto& [key, modifiers] :
         std::vector<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_Escape, Qt::NoModifier},
                                                            {Qt::Key_Left, Qt::AltModifier},
                                                            {Qt::Key_Backspace, Qt::NoModifier}}) {
        // Each round starts again from the card and opens the guide with Space, so the three ways
        // back are tested independently.
        card->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        ASSERT_EQ(manager->viewingDocument.get(), DocumentationDocument::setupGuide);
        EXPECT_TRUE(window->isVisible());
        press(key, modifiers);
        EXPECT_EQ(manager->viewingDocument.get(), std::nullopt) << key;
        EXPECT_TRUE(window) << "going back does not close the window";
        // Returning to the list alone is not enough: the focus must be on the card that was
        // opened, or a keyboard user would lose their place.
        EXPECT_EQ(focused(), card);
    }
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(manager->selectedTab.get(), SettingsTab::about) << "the tab keys work again";

    // Escape has two meanings. With a document open it went back to the list, as above; with none
    // open it closes the window.
    press(Qt::Key_Escape);
    EXPECT_FALSE(manager->isWindowOpen());
    EXPECT_EQ(window, nullptr);

    // The window is gone, so a new one is opened to try the second closing key.
    window = openWindow();
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window, nullptr);
}

TEST_F(SettingsKeyboardTest, TheSwitchKeepsTheFocusWhileTheDesktopAnswers)
{
    openWindow();
    auto* toggle = find<QCheckBox>(QStringLiteral("launchAtLogin"));
    toggle->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(stored().launchAtLogin);
    // Qt takes the focus from a widget that gets disabled, and this switch is disabled while a
    // login item request runs. The focus must be on it again once the answer is in, or the next
    // Space would go elsewhere.
    EXPECT_EQ(focused(), toggle);
    press(Qt::Key_Space);
    EXPECT_FALSE(stored().launchAtLogin);
    EXPECT_EQ(focused(), toggle);
}

// Everything an assistive technology can reach under `root`.
std::vector<QAccessibleInterface*> accessibleTree(QAccessibleInterface* root)
{
    std::vector<QAccessibleInterface*> all{root};
    // Breadth first: the list grows while the loop walks it, so each child found is later asked
    // for its own children. An index is used because push_back may move the elements and
    // invalidate iterators.
    for (std::size_t next = 0; next < all.size(); ++next) {
        for (int child = 0; child < all[next]->childCount(); ++child) {
            // A null child is skipped, so callers can use every entry. The interfaces belong to
            // Qt's accessibility cache and must not be deleted.
            if (QAccessibleInterface* found = all[next]->child(child)) {
                all.push_back(found);
            }
        }
    }
    return all;
}

TEST_F(SettingsKeyboardTest, EveryControlHasANameAndAChoiceMadeByActionIsSaved)
{
    QWidget* window = openWindow(Status::enabled);
    const auto controls = {QAccessible::RadioButton, QAccessible::CheckBox, QAccessible::Button,
                           QAccessible::PageTab, QAccessible::ComboBox};
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        manager->selectedTab.set(tab);
        refresh();
        for (QAccessibleInterface* node :
             accessibleTree(QAccessible::queryAccessibleInterface(window))) {
            // Hidden controls are passed over, since a screen reader would not offer them; each
            // tab's controls are checked on the round that shows it.
            if (node->state().invisible ||
                std::find(controls.begin(), controls.end(), node->role()) == controls.end()) {
                continue;
            }
            // Trimming makes a name of nothing but spaces count as missing.
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty())
                << rawValue(tab) << ": a control of role " << node->role() << " has no name";
        }
    }

    // The loop ended on another tab. Child 0 of the tab row is Preferences, so that tab has to be
    // selected again first.
    manager->selectedTab.set(SettingsTab::preferences);
    refresh();
    auto* tabRow = QAccessible::queryAccessibleInterface(tabs());
    EXPECT_EQ(tabRow->role(), QAccessible::PageTabList);
    EXPECT_TRUE(tabRow->child(0)->state().selected) << "the tab row says which tab is selected";
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(find<QCheckBox>(QStringLiteral("launchAtLogin")))
            ->state()
            .checked,
        true);
    auto* status =
        QAccessible::queryAccessibleInterface(find<QWidget>(QStringLiteral("loginItemStatusText")));
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name),
              QStringLiteral("Registered with your desktop's startup applications"));

    // What a screen reader's "Toggle" does: no click, only the state. It must count as a choice.
    auto* upload = QAccessible::queryAccessibleInterface(
        radio(QStringLiteral("Single Direction — Automatic")));
    ASSERT_NE(upload->actionInterface(), nullptr);
    upload->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    refresh();
    EXPECT_TRUE(upload->state().checked);
    // The action has to travel the same way as a click: to the control's state, the saved
    // preferences, the coordinator, and the controls on show.
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionAutomatic);
    EXPECT_EQ(coordinator->preferences.get().displayMode, DisplayMode::singleDirectionAutomatic);
    EXPECT_NE(find<QWidget>(QStringLiteral("automaticControls")), nullptr);
}

TEST_F(SettingsKeyboardTest, TheDefaultSizeShowsTheWholePreferencesTabAndCardsLineUp)
{
    for (const Status status :
         {Status::notRegistered, Status::requiresApproval, Status::notFound}) {
        for (const DisplayMode mode : allCases<DisplayMode>()) {
            QWidget* window = openWindow(status);
            // An error message on top of the status line gives this case one more text to fit.
            if (status == Status::notFound) {
                loginItems->lastErrorMessage.set("The autostart folder is read-only");
            }
            manager->updateDisplayMode(mode);
            refresh();
            EXPECT_EQ(window->size(), QSize(500, 560));
            auto* scroll = window->findChild<SettingsView*>()->scrollArea(SettingsTab::preferences);
            // Everything but the panel's rows, which came after the window's size was set: those
            // may take a short scroll, as tall as they are with the spacing they bring.
            const int panelRows =
                find<QWidget>(QStringLiteral("speedGraphInIcon"))->geometry().bottom() -
                find<QWidget>(QStringLiteral("measuredInterfacePicker"))->geometry().bottom() + 6;
            // The bar's maximum is the content's height beyond the viewport, so 0 means that
            // everything fits.
            EXPECT_LE(scroll->verticalScrollBar()->maximum(), panelRows)
                << rawValue(mode) << ", " << rawValue(status) << ": "
                << scroll->widget()->sizeHint().height() << " px for "
                << scroll->viewport()->height();
            keepScreenshot(("preferences-" + std::string(rawValue(mode))).c_str());
            manager->closeSettingsWindow();
        }
    }

    // The cards line up at the default width and at the narrowest, where a subtitle wraps.
    QWidget* window = openWindow();
    manager->selectedTab.set(SettingsTab::documentation);
    for (const int width : {500, 460}) {
        window->resize(width, 560);
        refresh();
        auto* page = window->findChild<DocumentationPage*>();
        std::vector<QRect> cards;
        for (const DocumentationDocument document : allCases<DocumentationDocument>()) {
            cards.push_back(page->card(document)->geometry());
        }
        for (std::size_t i = 1; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].height(), cards[0].height()) << width;
            // QRect's bottom is top + height - 1, so this difference is one more than the visible
            // gap. Both sides are off by the same one, and the comparison holds.
            EXPECT_EQ(cards[i].top() - cards[i - 1].bottom(), cards[1].top() - cards[0].bottom());
            EXPECT_EQ(cards[i].left(), cards[0].left());
            EXPECT_EQ(cards[i].width(), cards[0].width());
        }
        EXPECT_LE(page->width(), window->width()) << "nothing cut off at the right";
        const QPushButton* longest = page->card(DocumentationDocument::setupGuide);
        for (const QLabel* text : longest->findChildren<QLabel*>()) {
            EXPECT_LE(text->geometry().bottom(), longest->contentsRect().bottom()) << width;
        }
    }
}

} // namespace
