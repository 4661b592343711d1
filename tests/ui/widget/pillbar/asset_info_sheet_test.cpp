/*
 * Tests the account details sheet at two levels: the rows that assetInfoRows builds from an Asset,
 * and the sheet itself with its delete and copy actions. Row tests need no window action; they
 * compare labels or values directly. Sheet tests open it as a task, tap a row or button, and await
 * the task once the sheet is closed. The delete flow and the currency settings are shared state
 * that the fixture puts back after each test.
 */
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/pillbar/asset_info_sheet_v2.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Yields a finished answer as a task. The value is a parameter and so is copied into the
// coroutine, which then depends on no local of the caller.
QCoro::Task<bool> answerWith(bool answer)
{
    co_return answer;
}

class AssetInfoSheetTest : public KitFixture {
protected:
    // The delete flow installed by a test captures that test's locals by reference, so it must not
    // stay installed after the test.
    void TearDown() override
    {
        setAssetDeleteFlow({});
        SessionContext::instance().setMultiCurrency(false);
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        KitFixture::TearDown();
    }
    // Fills extra only if a bank or an initial amount is given, so that an account with neither
    // has no extra at all. An empty bank string still counts as given.
    static Asset account(int stype, std::optional<QString> bank, std::optional<double> init,
        std::optional<QString> remark = std::nullopt, std::optional<QString> currency = std::nullopt)
    {
        Asset a;
        a.assetId = 3;
        a.stype = stype;
        a.createtime = 1700000000;
        a.incount = 0;
        if (bank || init) {
            AssetExtra e;
            e.bank = bank;
            e.initmoney = init;
            a.extra = e;
        }
        a.remark = remark;
        a.currency = currency;
        return a;
    }
    // Keeps the order of the rows, so comparing the lists checks their sequence as well.
    static QStringList labels(const QList<AssetInfoRow> &rows)
    {
        QStringList out;
        for (const AssetInfoRow &r : rows)
            out << r.label;
        return out;
    }
};

TEST_F(AssetInfoSheetTest, RowsShowOnlyTheFactsTheAccountHas)
{
    const QString created = S::common_create_time(), counted = S::account_in_count();
    struct Case {
        const char *what;
        Asset asset;
        QStringList labels;
    };
    // A bank row needs both a fitting subtype and a name: 21 with a name has one, 12 with an empty
    // name and 4 with a name don't. An empty remark adds no row either.
    const QList<Case> cases {
        { "bank account without a bank name", account(12, QString(), std::nullopt), { created, counted } },
        { "other subtype with a bank name", account(4, QString("ICBC"), std::nullopt), { created, counted } },
        { "subtype 21 with a bank name", account(21, QString("ICBC"), std::nullopt),
            { S::common_bank(), created, counted } },
        { "initial amount and remark", account(1, std::nullopt, 10.5, QString("note")),
            { S::asset_init_value(), created, counted, S::remark() } },
        { "empty remark", account(1, std::nullopt, std::nullopt, QString()), { created, counted } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labels(assetInfoRows(c.asset)), c.labels);
    }
    // Without a remark the last row is the one for being counted; incount is 0, so it reads "no".
    EXPECT_EQ(assetInfoRows(account(1, std::nullopt, std::nullopt)).last().value, S::common_no());
}

TEST_F(AssetInfoSheetTest, InitialAmountTakesTheSignOnlyWithMultiCurrency)
{
    const Asset plain = account(1, std::nullopt, 100);
    const QString yuan = *CurrencyHelper::signOf(QStringLiteral("CNY"));
    const QString dollar = *CurrencyHelper::signOf(QStringLiteral("USD"));
    // Row 0 is the initial amount, since these accounts have no bank row before it.
    EXPECT_FALSE(assetInfoRows(plain)[0].value.contains(yuan));
    SessionContext::instance().setMultiCurrency(true);
    SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
    EXPECT_TRUE(assetInfoRows(plain)[0].value.startsWith(yuan));
    // The account's own currency goes before the base currency, which is still CNY here.
    EXPECT_TRUE(
        assetInfoRows(account(1, std::nullopt, 100, std::nullopt, QString("USD")))[0].value.startsWith(
            dollar));
}

TEST_F(AssetInfoSheetTest, DeleteClosesTheSheetFirstAndRunsTheCallbackOnlyWhenDeleted)
{
    int deletedCalls = 0;
    bool answer = false;
    // Starts at -1 so that a flow that never ran can't be mistaken for one that found 0 sheets
    // open.
    int sheetsOpenAtFlow = -1;
    setAssetDeleteFlow([&](QWidget *, Asset) {
        sheetsOpenAtFlow = nav->depth() - 1;
        return answerWith(answer);
    });
    // The declined round goes first: the counter must stay at 0, then reach 1 after the confirmed
    // one.
    for (bool deletes : { false, true }) {
        answer = deletes;
        auto shown = showAssetInfoSheetV2(
            home, account(1, std::nullopt, std::nullopt, QString("memo")), [&] { ++deletedCalls; });
        pumpEvents(20);
        ASSERT_NE(find("asset_info_delete"), nullptr);
        tap(find("asset_info_delete"));
        awaitTask(std::move(shown));
        pumpEvents(20);
        EXPECT_EQ(sheetsOpenAtFlow, 0);
        EXPECT_EQ(deletedCalls, deletes ? 1 : 0);
    }
}

TEST_F(AssetInfoSheetTest, TappingTheRemarkCopiesIt)
{
    auto shown
        = showAssetInfoSheetV2(home, account(1, std::nullopt, std::nullopt, QString("card ends 1234")), {});
    pumpEvents(20);
    ASSERT_NE(find("asset_info_remark"), nullptr);
    tap(find("asset_info_remark"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("card ends 1234"));
    // Copying leaves the sheet open, so the test closes it before awaiting the task.
    nav->pop();
    awaitTask(std::move(shown));
}

} // namespace
