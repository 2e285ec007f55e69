// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The panel application as the program builds it — the real delegate, coordinator, settings
// window and status item, on a private session bus — over a real preferences file.
#include "app/AppDelegate.h"
#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/SessionBus.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopFor;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::runTask;
using nimbrel::testing::ScopedEnvironment;
using nimbrel::testing::SessionBus;
using nimbrel::testing::settle;
using nimbrel::testing::TemporaryDirectory;

namespace {

// Counts the files renamed into place as `name` in a folder: every save of the preferences is
// one such rename.
class RenameCounter {
public:
    // The folder must already exist, and only renames after this point are counted, so create the
    // counter once the starting files are in place. IN_NONBLOCK lets count() return when no event
    // is queued instead of waiting for the next one.
    RenameCounter(const std::filesystem::path& folder, std::string name)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(std::move(name))
    {
        ::inotify_add_watch(m_descriptor, folder.c_str(), IN_MOVED_TO);
    }
    ~RenameCounter() { ::close(m_descriptor); }

    // Drains the events queued since the last call and adds them to a running total, so it can be
    // polled: after a single save it gives 1, and 1 again on the next call.
    int count()
    {
        // The kernel writes whole inotify_event records here, so the bytes need that type's
        // alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        // An empty queue makes the non-blocking read return -1, which ends the loop.
        while ((length = ::read(m_descriptor, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // len is 0 for an event without a name. Otherwise the name is null-terminated, so
                // the comparison stops before any padding.
                if (event->len > 0 && m_name == event->name) {
                    ++m_count;
                }
                // Records differ in size: len covers the name with its padding, so the step lands
                // on the next record.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_descriptor;
    std::string m_name;
    int m_count = 0;
};

// Gives the first visible button with exactly this label, passing over hidden ones, or null if
// there is none; callers assert on that before using it.
QRadioButton* radio(QWidget* window, const QString& text)
{
    for (auto* button : window->findChildren<QRadioButton*>()) {
        if (button->text() == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

TEST(PanelDelegate, TheSettingsWindowShowsTheStoredChoicesAndOneClickChangesOneOnce)
{
    SessionBus bus;
    if (!bus.address()) {
        GTEST_SKIP() << bus.unavailableReason();
    }
    // The environment is set before the coordinator and delegate are built, so what they look up
    // there leads to the private bus and the temporary home.
    ScopedEnvironment busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address()->c_str());
    TemporaryDirectory home;
    ScopedEnvironment configHome("XDG_CONFIG_HOME", home.path().c_str());
    ScopedEnvironment dataHome("XDG_DATA_HOME", (home.path() / "data").c_str());
    const auto folder = home.path() / "nimbrel";
    std::filesystem::create_directories(folder);
    const auto file = folder / "preferences.json";
    // The direction starts as upload so that the click on Download is a real change. keptByOthers
    // is there to show that a save carries over a key the click does not concern.
    nimbrel::testing::writeText(file, R"({
  "displayMode": "singleDirectionManual",
  "bothDirectionsStyle": "withoutArrows",
  "manualDirection": "upload",
  "singleDirectionArrowStyle": "withoutArrows",
  "launchAtLogin": false,
  "keptByOthers": [1, 2]
})");
    RenameCounter saves(folder, "preferences.json");

    auto coordinator = std::make_shared<ApplicationCoordinator>();
    AppDelegate delegate(coordinator);
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return coordinator->lifecycleState.get() == ApplicationLifecycleState::running; }));

    delegate.showSettingsWindow();
    QWidget* window = delegate.settingsManager()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    for (const char* chosen : {"Single Direction — Manual", "Upload", "Without Arrows"}) {
        QRadioButton* button = radio(window, QString::fromUtf8(chosen));
        ASSERT_NE(button, nullptr) << chosen;
        EXPECT_TRUE(button->isChecked()) << chosen << " is the stored choice";
    }
    EXPECT_EQ(saves.count(), 0) << "opening the window saves nothing";

    QRadioButton* download = radio(window, QStringLiteral("Download"));
    ASSERT_NE(download, nullptr);
    // On the round indicator: a radio button takes clicks on its indicator and label only.
    QStyleOptionButton option;
    // The style works out the indicator's rectangle from the button's own geometry, so the click
    // hits it in button coordinates whatever style is in use.
    option.initFrom(download);
    const QRect indicator =
        download->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, download);
    QTest::mouseClick(download, Qt::LeftButton, {}, indicator.center());
    settle();
    // Waits for the first save only; whether a second one follows is checked after the pause
    // below.
    EXPECT_TRUE(runEventLoopUntil([&] { return saves.count() >= 1; }));

    const Json stored = Json::parse(nimbrel::testing::readText(file));
    // Only this value moves, from upload to download; the others must read back as they were
    // written above.
    EXPECT_EQ(stored["manualDirection"], "download");
    EXPECT_EQ(stored["displayMode"], "singleDirectionManual");
    EXPECT_EQ(stored["bothDirectionsStyle"], "withoutArrows");
    EXPECT_EQ(stored["singleDirectionArrowStyle"], "withoutArrows");
    EXPECT_EQ(stored["launchAtLogin"], false);
    EXPECT_EQ(stored["keptByOthers"], Json::array({1, 2}));
    // Long enough for a second save, or for the file watcher to echo the change back.
    runEventLoopFor(std::chrono::milliseconds(500));
    EXPECT_EQ(saves.count(), 1) << "one change, one write";
    EXPECT_EQ(coordinator->preferences.get().manualDirection, NetworkDirection::download);

    delegate.settingsManager()->closeSettingsWindow();
    // Stopped while the bus and the temporary home still exist: the locals go in reverse order,
    // the bus last.
    runTask(coordinator->stop());
}
