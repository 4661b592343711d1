// Adjusting month-end balances on the value line: carrying, saving, resetting.
#include "assetrecord/assetline/asset_line_state.h"
#include "core/eventbus/event_bus.h"

#include "asset_record_fixture.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests one account history, with month-ends of 100 in January, 110 in February, 120 in
// March and 130 in April, then a stored May. The page is driven in a fixed order: setYears, load
// and startAdjust, then typing, saving or resetting.
class AssetLineStateTest : public AssetRecordFixture {
protected:
    // Created 15 Jan 2024 with 100; +10 in each of Feb, Mar and Apr; May stored 1000.
    Asset seed()
    {
        // The balance of 130 is the opening 100 plus the three bills. May has no bill behind it,
        // so a May of 1000 can only come from the stored row and a May of 130 only from the bills.
        Asset a = account(10, Asset::typeCommon, 130, localSeconds(2024, 1, 15), 100);
        put(a);
        bill(1, Bill::Income, 10, localSeconds(2024, 2, 3), 10);
        bill(2, Bill::Income, 10, localSeconds(2024, 3, 3), 10);
        bill(3, Bill::Income, 10, localSeconds(2024, 4, 3), 10);
        stored(10, 2024, 5, 1000);
        return a;
    }

    // Keeps one entry per row, in row order. An empty entry means the row carries no adjustment,
    // which is different from an adjustment to 0.
    std::vector<std::optional<double>> adjusted(const AssetLineState &s)
    {
        std::vector<std::optional<double>> out;
        for (const AssetSnapshot &r : s.rows)
            out.push_back(r.adjustedValue);
        return out;
    }
};

TEST_F(AssetLineStateTest, TheCurrentYearEndsWithTheLiveRowAndATypedValueCarriesToTheStoredMonth)
{
    AssetLineState state(seed());
    state.setYears(2024, 2024);
    awaitTask(state.load());
    ASSERT_EQ(state.rows.size(), 6u) << "January to May, then the live row";
    EXPECT_TRUE(state.rows.back().isRealtimeValue);
    EXPECT_DOUBLE_EQ(state.rows.back().value, 130);

    state.startAdjust();
    // Rows are indexed from January, so 1 is February: 100 plus the bill of 10. Typing the value a
    // row already shows does not count as an edit.
    EXPECT_FALSE(state.typeValue(1, 110)) << "February already holds 110";
    EXPECT_FALSE(state.hasEdits);
    EXPECT_TRUE(state.typeValue(1, 200));
    // Each later month keeps its own bill on top of the typed value: 200 + 10 gives 210 for March,
    // and 210 + 10 gives 220 for April. The carry ends before May because a stored month holds its
    // own value, and the live row is left alone too.
    const std::vector<std::optional<double>> want { std::nullopt, 200.0, 210.0, 220.0, std::nullopt,
        std::nullopt };
    EXPECT_EQ(adjusted(state), want) << "carried up to the stored May";
    const auto sent = state.collectForSave();
    ASSERT_EQ(sent.size(), 1u) << "carried values are not sent";
    // The id is built from the account id and the month, so a month that was never stored already
    // has the id it is sent under.
    EXPECT_EQ(sent[0].dataid, AssetSnapshot::newDataId(10, AssetSnapshot::getDataTimeInSec(2024, 2)));
    // A reset also covers months that were typed but not yet saved, so this count is higher than
    // the one row in the table.
    EXPECT_EQ(state.collectForReset().size(), 2u) << "the stored May and the typed February";
}

// Runs the save twice on the same state, first against a faulty reply and then against a good one,
// so the second run depends on what the first left in place.
TEST_F(AssetLineStateTest, AFailedSaveStaysInAdjustModeWithTheTypedValuesUnsaved)
{
    AssetLineState state(seed());
    state.setYears(2024, 2024);
    awaitTask(state.load());
    int refreshes = 0;
    // The lambda holds the counter by reference, so the listener has to be removed before this
    // test returns.
    auto listener = eventBus().addListener(QStringLiteral("asset_trend.refresh"), [&](const QVariant &v) {
        EXPECT_EQ(v.toLongLong(), 10);
        ++refreshes;
    });
    state.startAdjust();
    // Types 0 for March. Zero is a real value here: the adjustedValue check further down would
    // fail if it were treated as an empty optional.
    state.typeValue(2, 0);

    peer->failNext("/assetline/submit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(state.doSave()));
    EXPECT_TRUE(state.isAdjusting);
    EXPECT_TRUE(state.hasEdits) << "Save is offered again";
    EXPECT_FALSE(state.isSaving);
    EXPECT_TRUE(state.unsaved.contains(state.rows[2].dataid));
    EXPECT_EQ(state.rows[2].adjustedValue, 0.0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(rowsOf(AssetSnapshotDao::kTable).size(), 1u) << "only the stored May";

    // Answers with the rows found in form field v, so the list the server accepts is exactly the
    // list that was sent.
    peer->addOperation("assetline/submit", [](const PeerRequest &r, const QString &) {
        return apiOk(Json { { "list", Json::parse(r.formField(QStringLiteral("v")).toStdString()) } });
    });
    // Nothing is typed again; this save works from the March value kept after the failure.
    EXPECT_TRUE(awaitTask(state.doSave()));
    EXPECT_FALSE(state.isAdjusting);
    EXPECT_TRUE(state.unsaved.isEmpty());
    EXPECT_EQ(refreshes, 1);
    // The stored May plus the typed March. April was only carried, so it adds no row.
    EXPECT_EQ(rowsOf(AssetSnapshotDao::kTable).size(), 2u);
    eventBus().removeListener(QStringLiteral("asset_trend.refresh"), listener);
}

TEST_F(AssetLineStateTest, ResetRemovesTheStoredMonthsAndRebuildsFromTheBills)
{
    AssetLineState state(seed());
    state.setYears(2024, 2024);
    awaitTask(state.load());
    state.startAdjust();
    // Nothing has been typed, so the stored May is the only month this reset has to remove.
    EXPECT_TRUE(awaitTask(state.doReset()));
    EXPECT_TRUE(rowsOf(AssetSnapshotDao::kTable).empty());
    EXPECT_FALSE(state.isAdjusting);
    // Guards the index below: row 4 is May, counting from January.
    ASSERT_GE(state.rows.size(), 5u);
    EXPECT_DOUBLE_EQ(state.rows[4].value, 130) << "May from the bills again";
    EXPECT_TRUE(state.collectForReset().isEmpty());
}

// Destroys the page while its request is still under way. The task must then finish the local
// write and announce the refresh without the AssetLineState that started it.
TEST_F(AssetLineStateTest, WhatTheServerTookIsStoredAfterThePageClosed)
{
    peer->addOperation("assetline/submit", [](const PeerRequest &r, const QString &) {
        return apiOk(Json { { "list", Json::parse(r.formField(QStringLiteral("v")).toStdString()) } });
    });
    int refreshes = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset_trend.refresh"), [&](const QVariant &) { ++refreshes; });
    // Seeded once, because the cases build on each other: the save leaves May and February in the
    // table, and the reset then has to remove both. Swapping the cases would break the expected
    // row counts.
    const Asset a = seed();
    struct Case {
        const char *name;
        const char *path;
        bool reset;
        size_t rowsAfter;
    } cases[] = { { "save", "/assetline/submit", false, 2 }, { "reset", "/assetline/reset", true, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<AssetLineState>(a);
        page->setYears(2024, 2024);
        awaitTask(page->load());
        page->startAdjust();
        if (!c.reset) {
            ASSERT_TRUE(page->typeValue(1, 200));
        }
        refreshes = 0;
        // Delays the reply so that the request is still open when the page is destroyed on the
        // next lines.
        server.setFault(c.path, PeerFault::Delay, 1, 300);
        auto write = c.reset ? page->doReset() : page->doSave();
        page.reset(); // the page closes before the reply
        awaitTask(std::move(write));
        EXPECT_EQ(rowsOf(AssetSnapshotDao::kTable).size(), c.rowsAfter);
        EXPECT_EQ(refreshes, 1);
        // Drops the delay so that it cannot carry over into the next case.
        server.clearFaults();
    }
    eventBus().removeListener(QStringLiteral("asset_trend.refresh"), listener);
}

TEST_F(AssetLineStateTest, AResetWhoseRowsCannotGoIsReportedAsAFailure)
{
    AssetLineState state(seed());
    state.setYears(2024, 2024);
    awaitTask(state.load());
    state.startAdjust();
    // Set only after seeding and loading, since seeding has to write the stored May to this same
    // table.
    failWritesOn(AssetSnapshotDao::kTable);
    EXPECT_FALSE(awaitTask(state.doReset()));
    EXPECT_EQ(rowsOf(AssetSnapshotDao::kTable).size(), 1u) << "the stored May is still there";
    EXPECT_FALSE(state.isResetting);
    // The forced sync may come after the reset task has ended, so the event loop is pumped until
    // it shows up or the wait runs out.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 5000));
}

// Checks the rule against May 2024. The live row goes only when the debt is finished, has a finish
// time, and that time lies in a month before the filter's; a finish within May itself keeps it.
TEST(AssetLineRealtimeRow, AFinishedDebtDropsTheLiveRowByYearAndMonth)
{
    // This test runs without the fixture, so it sets the zone itself, before localSeconds turns
    // the table's dates into timestamps.
    ScopedTimeZone zone("Asia/Shanghai");
    Asset debt(QStringLiteral("u1"));
    debt.type = Asset::typeDebtLoan;
    debt.stype = Asset::stypeDebt;
    struct Case {
        const char *what;
        int status;
        std::optional<qint64> ftime;
        bool keeps;
    } cases[] = {
        { "open", Asset::statusNormal, localSeconds(2023, 12, 1), true },
        { "finished without a time", Asset::statusFinished, std::nullopt, true },
        { "finished last month", Asset::statusFinished, localSeconds(2024, 5, 3), true },
        { "finished in an earlier month of the year", Asset::statusFinished, localSeconds(2024, 2, 3),
            false },
        // A later month number of an earlier year: the month alone would keep it.
        { "finished in December of last year", Asset::statusFinished, localSeconds(2023, 12, 3), false },
    };
    for (const Case &c : cases) {
        debt.status = c.status;
        // A fresh extra for each case keeps the previous case's finish time from leaking in.
        debt.extra = AssetExtra();
        debt.extra->ftime = c.ftime;
        EXPECT_EQ(AssetLineState::keepsRealtimeRow(debt, DateFilter::create(2024, 5)), c.keeps) << c.what;
    }
}

} // namespace
