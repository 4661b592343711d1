/*
 * Covers the state behind the list of cards with their grace periods, and its way through the
 * database. A card's remindOn flag decides whether it has a row; in settings mode the whole list
 * shows and the flags can be toggled while the main switch is on. Cards left unticked become
 * disable rows, and saving and loading those rows must give the same selection back.
 */
#include "asset/credit/grace_period_list_state.h"

#include "asset/credit/grace_period.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

GracePeriodItem entry(qint64 id, bool shown, int current = 10, int max = 40)
{
    GracePeriodItem item;
    item.asset.assetId = id;
    item.asset.name = QStringLiteral("card%1").arg(id);
    item.currentGracePeriod = current;
    item.maxGracePeriod = max;
    item.remindOn = shown;
    return item;
}

// rows() yields indexes into list(), so they are mapped to card ids here; the checks then do not
// depend on positions.
std::vector<qint64> idsOf(const GracePeriodListState &state)
{
    std::vector<qint64> out;
    for (int i : state.rows())
        out.push_back(state.list()[i].asset.assetId);
    return out;
}

TEST(GracePeriodListState, RowsChecksAndDisableRowsFollowModeAndSwitch)
{
    GracePeriodListState state;
    EXPECT_FALSE(state.loaded());
    state.setList({ entry(1, true), entry(2, false), entry(3, true) });

    // Outside settings mode only shown cards have a row, and nothing toggles.
    EXPECT_EQ(idsOf(state), (std::vector<qint64> { 1, 3 }));
    EXPECT_FALSE(state.toggleShown(0));

    state.enterSettings();
    EXPECT_EQ(idsOf(state), (std::vector<qint64> { 1, 2, 3 }));
    // Card 1 goes off and card 2 on, the reverse of how they were loaded, so both directions are
    // covered.
    EXPECT_TRUE(state.toggleShown(0));
    EXPECT_TRUE(state.toggleShown(1));
    EXPECT_FALSE(state.checked(0));
    EXPECT_TRUE(state.checked(1));

    // With the switch off the boxes read unchecked and cannot change.
    state.setSwitchValue(false);
    EXPECT_FALSE(state.checkEnabled());
    // Card 2 is still ticked underneath; the switch only masks it, and turning it on again brings
    // the choice back.
    EXPECT_FALSE(state.checked(1));
    EXPECT_FALSE(state.toggleShown(2));
    state.setSwitchValue(true);

    std::vector<qint64> disabled;
    // One disable row stands for one unticked card, so ticked cards leave no trace in the result.
    for (const GracePeriodDisable &row : state.disableRows())
        disabled.push_back(row.id);
    EXPECT_EQ(disabled, (std::vector<qint64> { 1 })) << "card 2 was ticked back on";
    state.leaveSettings();
    EXPECT_EQ(idsOf(state), (std::vector<qint64> { 2, 3 }));

    EXPECT_EQ(GracePeriodListState::daysText(entry(9, true, 45, 51)),
        QStringLiteral("45") + S::common_money_space() + S::register_day_suffix() + QStringLiteral("/51")
            + S::common_money_space() + S::register_day_suffix());
}

class GracePeriodListSaveTest : public PresenterFixture { };

// The card needs a credit type together with a statement day and a pay date, since the grace
// period is worked out from these.
Asset creditCard(const QString &uid, qint64 id)
{
    Asset a(uid);
    a.assetId = id;
    a.type = Asset::typeCredit;
    a.name = QStringLiteral("card%1").arg(id);
    a.icon = QStringLiteral("");
    a.createtime = id;
    CreditInfo c;
    c.statedate = 5;
    c.paydate = QStringLiteral("20d");
    a.creditInfo = c;
    return a;
}

TEST_F(GracePeriodListSaveTest, LeavingOutACardAndTickingItAgainRoundTrips)
{
    AssetDao dao;
    for (qint64 id : { 1, 2 })
        ASSERT_TRUE(awaitTask(dao.insertOrReplace(creditCard(uid, id))));

    // Each load goes through a new dao, so the second state is built from what the tables hold and
    // not from the first one.
    auto load = [&] { return awaitTask(AssetDao().loadGracePeriodList(GracePeriod::rules())); };
    auto save = [&](const GracePeriodListState &state) {
        awaitTask(GracePeriodDisableDao().saveAll(state.disableRows(), true));
    };

    GracePeriodListState state;
    state.setList(load());
    ASSERT_EQ(state.list().size(), 2u);
    state.enterSettings();
    // The load order is not assumed: with two cards, card 2 is at index 0 or else at 1.
    const int second = state.list()[0].asset.assetId == 2 ? 0 : 1;
    ASSERT_TRUE(state.toggleShown(second));
    save(state);

    GracePeriodListState reloaded;
    reloaded.setList(load());
    EXPECT_EQ(idsOf(reloaded), (std::vector<qint64> { 1 })) << "left out outside settings mode";
    EXPECT_EQ(rowsOf(QStringLiteral("grace_period_disable")).size(), 1u);

    // Toggling is refused outside settings mode, so this has to come before the loop.
    reloaded.enterSettings();
    for (int i = 0; i < int(reloaded.list().size()); ++i)
        if (!reloaded.list()[i].remindOn)
            reloaded.toggleShown(i);
    save(reloaded);
    // Saving an empty selection has to delete the earlier row, not merely add nothing.
    EXPECT_TRUE(rowsOf(QStringLiteral("grace_period_disable")).empty());
}

} // namespace
