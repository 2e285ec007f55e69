#include "app/ApplicationCoordinator.h"
#include "loginitems/MockLoginItemProvider.h"
#include "offlinedocs/DocumentReaderView.h"
#include "settings/AboutView.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsView.h"
#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runTask;
using nimbrel::testing::ScopedEnvironment;
using nimbrel::testing::settle;
using nimbrel::testing::TemporaryDirectory;
using Status = LoginItemStatus;

namespace {

// A coordinator that saves to a real preferences file, and a scripted desktop.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        ApplicationCoordinator::Dependencies dependencies;
        dependencies.preferencesStore = store;
        dependencies.speedCalculator = std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0);
        dependencies.directionEngine = std::make_shared<DominantDirectionEngine>();
        coordinator = std::make_shared<ApplicationCoordinator>(dependencies);
    }

    void makeManager(Status status = Status::notRegistered)
    {
        provider = std::make_shared<MockLoginItemProvider>(status);
        loginItems = std::make_shared<LoginItemManager>(provider, store);
        manager = std::make_unique<SettingsManager>(*coordinator, coordinator, loginItems);
        view = std::make_unique<SettingsView>(*manager);
        view->resize(500, 560);
    }

    // Runs the deferred rebuild the way the event loop would.
    void refresh() { settle(); }

    template <typename T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    QRadioButton* radio(const QString& text) const
    {
        for (auto* button : view->findChildren<QRadioButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }

    QStringList texts() const
    {
        QStringList all;
        for (auto* label : view->content()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view.get()) || !view->isVisible()) {
                all.push_back(label->text());
            }
        }
        return all;
    }

    AppPreferences stored() const
    {
        return PreferencesStore(std::make_shared<UserDefaults>(file)).loadPreferencesNow();
    }

    void keepScreenshot(const char* name)
    {
        if (const auto folder = qgetenv("NIMBREL_SETTINGS_SCREENSHOTS"); !folder.isEmpty()) {
            view->show();
            refresh();
            view->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                              QString::fromLatin1(name) + QStringLiteral(".png"));
        }
    }

    TemporaryDirectory folder;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", folder.path().c_str()};
    std::filesystem::path file = folder.path() / "nimbrel/preferences.json";
    std::shared_ptr<PreferencesStore> store =
        std::make_shared<PreferencesStore>(std::make_shared<UserDefaults>(file));
    std::shared_ptr<ApplicationCoordinator> coordinator;
    std::shared_ptr<MockLoginItemProvider> provider;
    std::shared_ptr<LoginItemManager> loginItems;
    std::unique_ptr<SettingsManager> manager;
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsTest, EachDisplayModeIsSavedAppliedAndSwapsTheControls)
{
    makeManager();
    keepScreenshot("preferences");
    ASSERT_NE(find<QWidget>(QStringLiteral("bothDirectionsStylePicker")), nullptr);

    radio(QStringLiteral("Single Direction — Manual"))->click();
    refresh();
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionManual);
    EXPECT_EQ(coordinator->preferences.get().displayMode, DisplayMode::singleDirectionManual);
    EXPECT_EQ(find<QWidget>(QStringLiteral("bothDirectionsStylePicker")), nullptr);
    ASSERT_NE(find<QWidget>(QStringLiteral("directionPicker")), nullptr);
    ASSERT_NE(find<QWidget>(QStringLiteral("arrowStylePicker")), nullptr);

    // Upload without arrows: only the upload sample, and the description names it.
    radio(QStringLiteral("Upload"))->click();
    refresh();
    radio(QStringLiteral("Without Arrows"))->click();
    refresh();
    const AppPreferences manual = stored();
    EXPECT_EQ(manual.manualDirection, NetworkDirection::upload);
    EXPECT_EQ(manual.singleDirectionArrowStyle, SingleDirectionArrowStyle::withoutArrows);
    EXPECT_EQ(manual.bothDirectionsStyle, BothDirectionsStyle::separateSpeeds) << "untouched";
    EXPECT_EQ(coordinator->preferences.get(), manual);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(QStringLiteral("120 KB/s")));
    EXPECT_FALSE(shown.contains(QStringLiteral("2.45 MB/s")));
    EXPECT_FALSE(shown.contains(QStringLiteral("↑")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("modeDescription"))->text(),
              QStringLiteral("Continuously display upload speed. Dominant direction switching "
                             "will not override this."));

    radio(QStringLiteral("Single Direction — Automatic"))->click();
    refresh();
    EXPECT_EQ(stored().displayMode, DisplayMode::singleDirectionAutomatic);
    EXPECT_EQ(find<QLabel>(QStringLiteral("switchHint"))->text(),
              QStringLiteral("(switches to upload speed when dominant)"));
    radio(QStringLiteral("With Arrow"))->click();
    refresh();
    EXPECT_EQ(find<QLabel>(QStringLiteral("switchHint"))->text(),
              QStringLiteral("(switches to ↑ when upload dominates)"));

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
        makeManager(c.status);
        auto* line = find<QLabel>(QStringLiteral("loginItemStatusText"));
        if (c.line.isEmpty()) {
            EXPECT_EQ(line, nullptr) << rawValue(c.status);
        } else {
            ASSERT_NE(line, nullptr) << rawValue(c.status);
            EXPECT_EQ(line->text(), c.line);
        }
        EXPECT_EQ(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isChecked(),
                  c.status == Status::enabled);
        EXPECT_EQ(find<QPushButton>(QStringLiteral("openLoginItemsSettings")) != nullptr,
                  c.status == Status::requiresApproval);
    }
    // The approval case shows its link, not the error, and the link opens the desktop's tool.
    makeManager(Status::requiresApproval);
    loginItems->lastErrorMessage.set("something");
    refresh();
    EXPECT_EQ(find<QLabel>(QStringLiteral("loginItemError")), nullptr);
    find<QPushButton>(QStringLiteral("openLoginItemsSettings"))->click();
    EXPECT_EQ(provider->openSettingsCount(), 1);
}

TEST_F(SettingsTest, AFailingLaunchAtLoginShowsTheErrorAndStoresTheTruth)
{
    makeManager();
    provider->setShouldThrowOnRegister(LoginItemError("The autostart folder is read-only"));
    std::vector<bool> processing;
    auto subscription =
        loginItems->isProcessing.subscribe([&](bool value) { processing.push_back(value); });
    find<QCheckBox>(QStringLiteral("launchAtLogin"))->click();
    refresh();
    EXPECT_EQ(processing, (std::vector<bool>{false, true, false}));
    auto* error = find<QLabel>(QStringLiteral("loginItemError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("The autostart folder is read-only"));
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(0xd7, 0x30, 0x2a));
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isChecked());
    EXPECT_FALSE(manager->preferences.get().launchAtLogin);
    EXPECT_FALSE(stored().launchAtLogin);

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
    loginItems->isProcessing.set(true);
    refresh();
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isEnabled());
    EXPECT_NE(find<QProgressBar>(QStringLiteral("launchAtLoginProgress")), nullptr);
    loginItems->isProcessing.set(false);
    refresh();
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("launchAtLogin"))->isEnabled());
    EXPECT_EQ(find<QProgressBar>(QStringLiteral("launchAtLoginProgress")), nullptr);
}

TEST_F(SettingsTest, DocumentsOpenFromTheTabAndTheAboutPageAndBackReturns)
{
    makeManager();
    find<QToolButton>(QStringLiteral("tab-Documentation"))->click();
    refresh();
    keepScreenshot("documentation");
    ASSERT_NE(find<QScrollArea>(QStringLiteral("tabScroll")), nullptr);
    find<QPushButton>(QStringLiteral("document-USAGE_GUIDE"))->click();
    refresh();
    auto* reader = qobject_cast<DocumentReaderView*>(view->content());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->document(), DocumentationDocument::usageGuide);
    keepScreenshot("document");
    reader->backButton()->click();
    refresh();
    EXPECT_NE(find<QPushButton>(QStringLiteral("document-USAGE_GUIDE")), nullptr)
        << "back on the Documentation tab";

    find<QToolButton>(QStringLiteral("tab-About"))->click();
    refresh();
    keepScreenshot("about");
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
            if (QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) ==
                title) {
                link = button;
            }
        }
        ASSERT_NE(link, nullptr) << title.toStdString();
        link->click();
        refresh();
        EXPECT_EQ(manager->viewingDocument.get(), document) << title.toStdString();
        manager->viewingDocument.set(std::nullopt);
        refresh();
        EXPECT_EQ(manager->selectedTab.get(), SettingsTab::about);
    }
}

TEST_F(SettingsTest, TheWindowIsMadeOnceKeptWhenClosedAndRebuiltAfterAClose)
{
    makeManager();
    manager->showSettingsWindow();
    QWidget* first = manager->window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Nimbrel Settings"));
    EXPECT_EQ(first->minimumSize(), QSize(460, 500));
    manager->showSettingsWindow();
    EXPECT_EQ(manager->window(), first);
    EXPECT_TRUE(manager->isWindowOpen());

    manager->selectedTab.set(SettingsTab::about);
    first->close(); // by the user
    EXPECT_FALSE(manager->isWindowOpen());
    manager->showSettingsWindow();
    EXPECT_EQ(manager->window(), first);

    manager->closeSettingsWindow();
    EXPECT_FALSE(manager->isWindowOpen());
    settle();
    manager->showSettingsWindow();
    EXPECT_NE(manager->window(), nullptr);
    EXPECT_EQ(manager->selectedTab.get(), SettingsTab::about);
    manager->closeSettingsWindow();
}

TEST_F(SettingsTest, TheWindowFollowsThePublishedChoicesAndChangesOnlyTheClickedOne)
{
    AppPreferences saved;
    saved.displayMode = DisplayMode::singleDirectionManual;
    saved.manualDirection = NetworkDirection::upload;
    saved.singleDirectionArrowStyle = SingleDirectionArrowStyle::withoutArrows;
    store->savePreferencesNow(saved);
    // As in the program, the window's manager exists before the coordinator has loaded anything.
    makeManager();
    runTask(coordinator->start());
    EXPECT_EQ(manager->preferences.get(), saved);
    refresh();
    EXPECT_TRUE(radio(QStringLiteral("Single Direction — Manual"))->isChecked());
    EXPECT_TRUE(radio(QStringLiteral("Upload"))->isChecked());

    // Changed elsewhere (another process, or by hand), then picked up from the file.
    AppPreferences elsewhere = saved;
    elsewhere.bothDirectionsStyle = BothDirectionsStyle::withoutArrows;
    store->savePreferencesNow(elsewhere);
    coordinator->takeStoredPreferences(elsewhere);
    EXPECT_EQ(manager->preferences.get(), elsewhere);

    radio(QStringLiteral("Download"))->click();
    refresh();
    AppPreferences expected = elsewhere;
    expected.manualDirection = NetworkDirection::download;
    EXPECT_EQ(coordinator->preferences.get(), expected);
    EXPECT_EQ(manager->preferences.get(), expected);
    EXPECT_EQ(stored(), expected);
}

} // namespace
