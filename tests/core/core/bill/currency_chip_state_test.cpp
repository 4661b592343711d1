/*
 * Checks what a tap on the currency chip leads to, which conversion values it prepares, and how a
 * picked currency behaves when the account changes. The chip's functions are static and read
 * everything from the entry presenter, so each case sets the page, accounts and amounts there
 * first. The last test is separate: it converts attached images between the upload panel's items
 * and the entry's own records and back.
 */
#include "core/bill/currency_chip_state.h"

#include "bill_entry_fixture.h"
#include "core/bill/entry_images.h"
#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

class CurrencyChipStateTest : public BillEntryFixture { };

TEST_F(CurrencyChipStateTest, ATapPicksAConvertsOrRefusesByTypeAndAccounts)
{
    struct Case {
        const char *name;
        int tab;
        std::optional<qint64> out;
        std::optional<qint64> in;
        bool withValues;
        CurrencyChipState::TapAction action;
        QString message;
    };
    using A_ = CurrencyChipState::TapAction;
    // Apart from transfers, a tap asks for a currency, or shows the values again if there are
    // some. A transfer needs both accounts first and then converts only if their currencies
    // differ. Each refusal carries its own message.
    const Case cases[] = {
        { "an expense picks a currency first", 0, A, std::nullopt, false, A_::PickCurrency, {} },
        { "values entered show again", 0, A, std::nullopt, true, A_::ShowExisting, {} },
        { "a transfer without its out account", 2, std::nullopt, B, false, A_::Refuse,
            S::error_no_transfer_out_asset() },
        { "a transfer without its in account", 2, A, std::nullopt, false, A_::Refuse,
            S::error_no_transfer_in_asset() },
        { "two base-currency accounts", 2, A, B, false, A_::Refuse, S::no_need_currency_convert() },
        { "into a dollar account", 2, A, U, false, A_::Convert, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = open();
        // The page is switched first, because the bill type read next depends on it and the
        // account is stored for that type.
        p->onPageChange(c.tab);
        const int type = p->billType();
        p->onSetAsset(type, c.out ? std::optional<Asset>(accountRecord(*c.out)) : std::nullopt);
        if (c.tab == 2)
            p->setInAsset(c.in ? std::optional<Asset>(accountRecord(*c.in)) : std::nullopt);
        // Done after the accounts are set, since the values are worked out from what the presenter
        // holds at that moment.
        if (c.withValues)
            p->onSetCurrency(CurrencyChipState::valuesFor(*p, QStringLiteral("USD")));
        const auto tap = CurrencyChipState::onTap(*p);
        EXPECT_EQ(tap.action, c.action);
        EXPECT_EQ(tap.message, c.message);
        // The chip shows the base currency until values are set, even when a transfer needs a
        // conversion.
        EXPECT_EQ(CurrencyChipState::chipCode(*p),
            c.withValues ? QStringLiteral("USD") : UserApiConfigs::getBaseCurrency());
    }
}

TEST_F(CurrencyChipStateTest, TheValuesCarryTheAmountAndTheFeeOrCoupon)
{
    auto p = open();
    p->onSetAsset(Bill::Spend, accountRecord(U));
    // A sum is accepted as typed and evaluated for the conversion: 20 + 5 gives a source value of
    // 25.
    amount(*p, QStringLiteral("20+5"));
    // From here on the typed amount goes to the coupon and no longer to the bill's amount, which
    // keeps its 25.
    p->switchCoupon();
    amount(*p, QStringLiteral("2.5"));
    const CurrencyValues v = CurrencyChipState::valuesFor(*p, QStringLiteral("EUR"));
    EXPECT_EQ(v.srcSymbol, "EUR");
    EXPECT_EQ(v.targetSymbol, "USD") << "into the account's currency";
    EXPECT_DOUBLE_EQ(v.srcValue, 25);
    EXPECT_DOUBLE_EQ(v.srcFeeOrCoupon, -2.5) << "a coupon is a negative fee";
    EXPECT_EQ(v.baseSymbol, UserApiConfigs::getBaseCurrency());

    p->onPageChange(2);
    p->onSetAsset(p->billType(), accountRecord(U));
    p->setInAsset(accountRecord(A));
    // The currency passed in is ignored for a transfer, where source and target come from the out
    // and in accounts.
    const CurrencyValues t = CurrencyChipState::valuesFor(*p, QStringLiteral("EUR"));
    EXPECT_EQ(t.srcSymbol, "USD") << "a transfer converts between its accounts";
    EXPECT_EQ(t.targetSymbol, UserApiConfigs::getBaseCurrency());
}

// A currency picked for the amount stays when an account is chosen after it;
// the one the last account brought follows the new account.
TEST_F(CurrencyChipStateTest, AChosenCurrencyOutlivesTheAccountChoice)
{
    struct Case {
        const char *name;
        std::optional<qint64> before;
        qint64 chosen;
        QString source; // of the amount once the account is chosen
    };
    // In the first two rows the dollars were picked on purpose and stay. In the third they are
    // also the currency of the old account, so they count as brought by it and give way to the
    // base currency of the new one.
    const Case cases[] = {
        { "dollars picked on a cash account, then the bank", A, B, QStringLiteral("USD") },
        { "dollars picked before any account", std::nullopt, A, QStringLiteral("USD") },
        { "dollars of the dollar account, then cash", U, A, UserApiConfigs::getBaseCurrency() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = open();
        p->onChooseAsset(
            Bill::Spend, c.before ? std::optional<Asset>(accountRecord(*c.before)) : std::nullopt);
        amount(*p, QStringLiteral("10"));
        p->onSetCurrency(CurrencyChipState::valuesFor(*p, QStringLiteral("USD")));
        p->onChooseAsset(Bill::Spend, accountRecord(c.chosen));
        // Stops the test if the values are gone, since the next check reads through them.
        ASSERT_TRUE(p->currencyValues());
        EXPECT_EQ(p->currencyValues()->srcSymbol.value_or(QString()), c.source);
    }
}

TEST(EntryImagesTest, PanelItemsAndEntryRecordsTurnIntoEachOther)
{
    // Has a key and no local path, like an image that is already on the server. The next item has
    // both, and its key must survive as well.
    auto uploaded = makeFileItem({ std::nullopt, QStringLiteral("img/1.jpg") });
    uploaded->status = FileItem::STATUS_UPLOADED;
    auto doneLocal = makeFileItem({ QStringLiteral("/p/2.jpg") });
    doneLocal->fileKey = QStringLiteral("img/2.jpg");
    doneLocal->status = FileItem::STATUS_UPLOADED;
    auto running = makeFileItem({ QStringLiteral("/p/3.jpg") });
    running->status = FileItem::STATUS_UPLOADING;
    auto failed = makeFileItem({ QStringLiteral("/p/4.jpg") });
    failed->status = FileItem::STATUS_FAILED;
    auto waiting
        = makeFileItem({ QStringLiteral("/p/5.jpg"), std::nullopt, std::nullopt, QStringLiteral("src") });

    // The null entry is skipped, so six items give five records in the same order.
    const QList<EntryImage> e
        = EntryImages::fromItems({ uploaded, doneLocal, running, failed, waiting, nullptr });
    ASSERT_EQ(e.size(), 5);
    struct Want {
        std::optional<QString> key;
        int status;
    };
    // Only finished uploads carry a key. An item with no status yet becomes a pending record.
    const Want want[] = {
        { QStringLiteral("img/1.jpg"), EntryImage::Done },
        { QStringLiteral("img/2.jpg"), EntryImage::Done },
        { std::nullopt, EntryImage::Uploading },
        { std::nullopt, EntryImage::Failed },
        { std::nullopt, EntryImage::Pending },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].fileKey, want[i].key);
        EXPECT_EQ(e[i].status, want[i].status);
    }
    EXPECT_EQ(e[4].uploadSource, "src");

    // No list at all stays no list and is not turned into an empty one.
    EXPECT_FALSE(EntryImages::toItems(std::nullopt).has_value());
    const auto back = EntryImages::toItems(e);
    ASSERT_TRUE(back.has_value());
    // Failed images are not handed back; uploaded ones come back as done.
    ASSERT_EQ(back->size(), 4);
    // The first image comes back with only its key and is treated as a remote one.
    EXPECT_TRUE((*back)[0]->isUrl());
    EXPECT_EQ((*back)[0]->status, FileItem::STATUS_UPLOADED);
    // The failed record at index 3 was left out, so the waiting image moves from index 4 to 3. It
    // returns without a status but with its path and upload source, so it can still be uploaded.
    EXPECT_EQ((*back)[3]->path, "/p/5.jpg");
    EXPECT_EQ((*back)[3]->status, FileItem::STATUS_NONE);
    EXPECT_EQ((*back)[3]->uploadSource, "src");
}

} // namespace
