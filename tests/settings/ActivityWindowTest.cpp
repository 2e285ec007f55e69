// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/MockApplicationIdentifier.h"
#include "apps/MockTcpSockets.h"
#include "settings/ActivityGraph.h"
#include "settings/ActivityWindowManager.h"
#include "settings/DailyUsageChart.h"
#include "support/AsyncTesting.h"
#include "support/ScriptedPanelState.h"
#include "usage/MockUsageHistory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::ScriptedPanelState;
using nimbrel::testing::settle;

namespace {

constexpr std::uint64_t second = 1'000'000'000ULL;

// The test's scripted sockets, read by each window's meter in turn.
struct SharedSockets : TcpSocketsReading {
    explicit SharedSockets(MockTcpSockets& sockets) : sockets(sockets) {}
    int discover(std::vector<TcpSocketSample>& found) override { return sockets.discover(found); }
    int lookUp(std::span<const std::uint64_t> cookies, std::vector<TcpSocketSample>& found) override
    {
        return sockets.lookUp(cookies, found);
    }
    int takeClosed(std::vector<TcpSocketSample>& closed) override
    {
        return sockets.takeClosed(closed);
    }
    MockTcpSockets& sockets;
};

class ActivityWindowTest : public ::testing::Test {
protected:
    ActivityWindowTest()
    {
        manager.setClock([this] { return now; });
        UsageReport report;
        report.day = {2027, 1, 20};
        report.monthStart = {2027, 1, 1};
        report.today = {1'000'000'000, 240'000'000};
        report.thisMonth = {30'000'000'000, 5'400'000'000};
        report.days = {{"2027-01-20", "", report.today}, {"2027-01-12", "", {9'000'000'000, 0}}};
        history->report = report;
        manager.setMeterFactory([this](std::string&) {
            return std::make_unique<ApplicationTrafficMeter>(
                std::make_unique<SharedSockets>(sockets),
                std::make_unique<MockApplicationIdentifier>());
        });
    }

    // One measurement a second, download `download`, upload a tenth of it.
    void measure(double download)
    {
        now += second;
        PanelState state = ScriptedPanelState::measuring(download, download / 10, now / second,
                                                         published.panelState().preferences);
        published.publish(state);
        settle();
    }

    QWidget* window() const { return manager.window(); }
    template <typename T>
    T* find(const QString& name) const
    {
        return window()->findChild<T*>(name);
    }

    ScriptedPanelState published;
    std::shared_ptr<MockUsageHistory> history = std::make_shared<MockUsageHistory>();
    MockTcpSockets sockets;
    ActivityWindowManager manager{published, history};
    std::uint64_t now = 100 * second;
};

} // namespace

// Its figures and the graph's description follow each published measurement and the chosen span;
// the table lists the same seconds; the usage comes from the store.
TEST_F(ActivityWindowTest, ShowsTheSpansFiguresGraphTableAndUsage)
{
    published.publish(ScriptedPanelState::measuring(0, 0, now / second));
    manager.showActivityWindow();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Nimbrel Activity"));
    for (int s = 0; s < 30; ++s) {
        measure(s == 20 ? 12'300'000 : 1'000'000);
    }
    EXPECT_EQ(find<QLabel>(QStringLiteral("Download now"))->text(), QStringLiteral("1 MB/s"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("Download now"))->accessibleName(),
              QStringLiteral("Download now: 1 MB/s"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("Download peak"))->accessibleName(),
              QStringLiteral("Download peak: 12.3 MB/s"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("Upload peak"))->accessibleName(),
              QStringLiteral("Upload peak: 1.23 MB/s"));
    EXPECT_EQ(history->usageReportCallCount, 1) << "the store is read once, not every second";
    auto* graph = find<ActivityGraph>(QStringLiteral("activityGraph"));
    EXPECT_TRUE(graph->accessibleDescription().startsWith(
        QStringLiteral("Last 10 minutes: download peak 12.3 MB/s, average ")))
        << graph->accessibleDescription().toStdString();
    EXPECT_EQ(graph->axis().labels.back(), "15 MB/s");

    if (const auto file = qEnvironmentVariable("NIMBREL_ACTIVITY_SCREENSHOT"); !file.isEmpty()) {
        window()->grab().save(file);
    }

    // Thirty-one seconds measured; the last minute holds them all, and the table lists them.
    // A screen reader's action toggles a button without clicking it.
    find<QRadioButton>(QStringLiteral("span-1 hour"))->toggle();
    EXPECT_EQ(manager.span.get(), ActivitySpan::lastHour);
    find<QRadioButton>(QStringLiteral("span-60 seconds"))->click();
    settle();
    EXPECT_EQ(manager.span.get(), ActivitySpan::lastMinute);
    EXPECT_TRUE(graph->accessibleDescription().startsWith(QStringLiteral("Last 60 seconds: ")));
    find<QCheckBox>(QStringLiteral("showAsTable"))->click();
    settle();
    auto* table = find<QTableWidget>(QStringLiteral("activityTable"));
    ASSERT_TRUE(table->isVisibleTo(window()));
    EXPECT_FALSE(graph->isVisibleTo(window()));
    EXPECT_EQ(table->rowCount(), 31);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("now"));
    EXPECT_EQ(table->item(9, 1)->text(), QStringLiteral("12.3 MB/s"));
    EXPECT_EQ(table->item(9, 0)->text(), QStringLiteral("9 s ago"));

    EXPECT_EQ(find<QLabel>(QStringLiteral("usageToday"))->text(), QStringLiteral("Today: 1.24 GB"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("usageThisMonth"))->text(),
              QStringLiteral("This month: 35.4 GB"));
    EXPECT_FALSE(find<QProgressBar>(QStringLiteral("allowanceUsed"))->isVisibleTo(window()))
        << "no allowance set";
    EXPECT_EQ(find<DailyUsageChart>(QStringLiteral("dailyUsageChart"))->accessibleDescription(),
              QStringLiteral("In the last 30 days 10.24 GB, the most on 2027-01-12: 9 GB"));

    // With an allowance, a bar tells how much of it is used.
    PanelState withAllowance = published.panelState();
    withAllowance.preferences.allowanceWarnings = true;
    // The day's and the month's totals come with each published state, as they grow; the store
    // is read again a minute later, for the chart of the days.
    withAllowance.usage = UsageSummary{{2'000'000'000, 0}, {40'000'000'000, 0}};
    published.publish(withAllowance);
    settle();
    auto* allowance = find<QProgressBar>(QStringLiteral("allowanceUsed"));
    EXPECT_TRUE(allowance->isVisibleTo(window()));
    EXPECT_EQ(allowance->value(), 80);
    EXPECT_EQ(allowance->accessibleName(), QStringLiteral("Allowance: 40 GB of 50 GB this month"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("usageToday"))->text(), QStringLiteral("Today: 2 GB"));
    EXPECT_EQ(history->usageReportCallCount, 1);
    now += 60 * second;
    published.publish(withAllowance);
    settle();
    EXPECT_EQ(history->usageReportCallCount, 2);
}

// A new second repaints the figures and the graph, but lays nothing out again: at once a second,
// the window's layout would cost more than all the rest it does.
TEST_F(ActivityWindowTest, FollowingTheSecondsLaysNothingOutAgain)
{
    published.publish(ScriptedPanelState::measuring(0, 0, now / second));
    manager.showActivityWindow();
    measure(1'000);
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    auto* view = find<QWidget>(QStringLiteral("activityView"));
    view->installEventFilter(&requests);
    for (const double download : {2'500.0, 987'654.0, 12'345'678.0, 3.0, 1e12}) {
        measure(download);
    }
    EXPECT_EQ(find<QLabel>(QStringLiteral("Download now"))->text(), QStringLiteral("1 TB/s"));
    EXPECT_EQ(requests.count, 0);
}

// Escape closes it and its widgets go; the next one opens where it was, with the span chosen.
TEST_F(ActivityWindowTest, ClosesWithEscapeAndReopensWhereItWas)
{
    manager.showActivityWindow();
    QPointer<QWidget> first = window();
    first->setGeometry(120, 140, 560, 600);
    manager.span.set(ActivitySpan::lastHour);
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(first, nullptr) << "released once closed";
    EXPECT_FALSE(manager.isWindowOpen());

    manager.showActivityWindow();
    EXPECT_EQ(window()->geometry(), QRect(120, 140, 560, 600));
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("span-1 hour"))->isChecked());
    // Shortcuts reach the active window only.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    QTest::keyClick(window(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(manager.isWindowOpen());
}

// The applications that used the connection while the window is open, busiest first, then the
// rest of what the interface carried; once it is closed, no socket is read.
TEST_F(ActivityWindowTest, ListsTheApplicationsWhileOpenAndReadsNoSocketOnceClosed)
{
    TcpSocketSample browser;
    browser.cookie = 1;
    browser.cgroupId = 7;
    TcpSocketSample updater = browser;
    updater.cookie = 2;
    updater.cgroupId = 8;
    sockets.open(browser);
    sockets.open(updater);
    published.publish(ScriptedPanelState::measuring(0, 0, now / second));
    manager.showActivityWindow();
    auto* table = find<QTableWidget>(QStringLiteral("applicationsTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), QStringLiteral("Applications"));
    measure(0);
    for (int s = 0; s < 3; ++s) {
        sockets.carry(1, 600'000, 10'000);
        sockets.carry(2, 900'000, 0);
        // The interface carried 1.6 MB/s down: 100 KB/s beyond the two.
        measure(1'600'000);
    }
    const auto cells = [&](int row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            texts << table->item(row, column)->text();
        }
        return texts.join(QStringLiteral(" | "));
    };
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cells(0), QStringLiteral("app8 | 900 KB/s | 0 KB/s | 2.7 MB"));
    EXPECT_EQ(cells(1), QStringLiteral("app7 | 600 KB/s | 10 KB/s | 1.83 MB"));
    EXPECT_EQ(
        cells(2),
        QStringLiteral("Other traffic (UDP, QUIC and the like) | 100 KB/s | 150 KB/s | 750 KB"));

    manager.closeActivityWindow();
    settle();
    const int walks = sockets.discoverCalls;
    const int lookUps = sockets.lookUpCalls;
    const int farewells = sockets.takeClosedCalls;
    for (int s = 0; s < 6; ++s) {
        measure(1'000);
    }
    EXPECT_EQ(sockets.discoverCalls, walks);
    EXPECT_EQ(sockets.lookUpCalls, lookUps);
    EXPECT_EQ(sockets.takeClosedCalls, farewells);
}
