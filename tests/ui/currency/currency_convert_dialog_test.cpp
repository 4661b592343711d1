/*
 * Drives the currency conversion dialog with key presses and clicks, from stored prices to the
 * values handed back. Each test fills the currency table, starts the dialog through start(), waits
 * until a price or a message appears, edits fields and then confirms or cancels. The target
 * follows from source, fee and price, while a typed target stands on its own until the
 * confirmation checks it. The slot from start() stays empty for as long as the dialog is open,
 * which is how the tests tell a refused confirmation from an accepted one.
 */
#include "core/async/fire_and_forget.h"
#include "currency_ui_fixture.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/currency/currency_icon_button.h"
#include "ui/currency/currency_list_view.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

class CurrencyConvertDialogTest : public CurrencyUiFixture {
protected:
    // Runs the dialog without blocking the test and returns the slot for its answer. The outer
    // optional is set when show() finishes; the inner one is empty after a cancel and holds the
    // values after a confirmation. The lambda captures nothing and takes everything as parameters,
    // because a coroutine copies its parameters into its frame while captures would die with the
    // temporary lambda.
    std::shared_ptr<std::optional<std::optional<CurrencyValues>>> start(
        int type, std::optional<AccountRef> account, CurrencyValues values)
    {
        auto out = std::make_shared<std::optional<std::optional<CurrencyValues>>>();
        fireAndForget(
            [](QWidget *context, int t, std::optional<AccountRef> a, CurrencyValues v,
                std::shared_ptr<std::optional<std::optional<CurrencyValues>>> o) -> QCoro::Task<> {
                *o = co_await CurrencyConvertDialog::show(context, t, a, v);
            }(home, type, std::move(account), std::move(values), out),
            "test.convert");
        return out;
    }
    QLineEdit *field(const char *id) const { return find<QLineEdit>(QString::fromLatin1(id) + "_field"); }
    // Replaces the text by key presses, so each character passes the field's own input checks as
    // it would for a user. The old text must go first, or the new keys would be added to it.
    static void type(QLineEdit *f, const QString &text)
    {
        f->setFocus();
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
    }
    // The base is CNY in every set built here; the target symbol is left for the test or the
    // dialog to fill.
    static CurrencyValues values(const char *src, double amount, double feeOrCoupon = 0)
    {
        CurrencyValues v;
        v.srcSymbol = QString::fromLatin1(src);
        v.baseSymbol = QStringLiteral("CNY");
        v.srcValue = amount;
        v.srcFeeOrCoupon = feeOrCoupon;
        return v;
    }
};

TEST_F(CurrencyConvertDialogTest, ConvertsFromStoredPricesAndReturnsTheBaseAmount)
{
    store({ row("CNY", 1), row("USD", 7.1234) });
    auto result = start(0, std::nullopt, values("USD", 100));
    ASSERT_TRUE(waitFor([&] { return field("currency_convert_price") != nullptr; }));
    ASSERT_TRUE(
        waitFor([&] { return field("currency_convert_price")->text() == QStringLiteral("7.12340000"); }));
    // 100 * 7.1234 = 712.34, shown with two decimals while the price has eight.
    EXPECT_EQ(field("currency_convert_target")->text(), QStringLiteral("712.34"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("currency_convert_formula"))->text(),
        QStringLiteral("≈100.00*7.12340000"));

    type(field("currency_convert_source"), QStringLiteral("12.5"));
    EXPECT_EQ(field("currency_convert_target")->text(), QStringLiteral("89.04"));

    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    ASSERT_TRUE(result->value());
    EXPECT_DOUBLE_EQ(result->value()->srcValue, 12.5);
    // 12.5 * 7.1234 is 89.0425, but the answer carries the rounded 89.04 of the field. Target and
    // base are both CNY, so the two amounts agree.
    EXPECT_DOUBLE_EQ(result->value()->targetValue, 89.04);
    EXPECT_DOUBLE_EQ(result->value()->baseValue, 89.04);
    EXPECT_EQ(result->value()->targetSymbol, QStringLiteral("CNY"));
}

TEST_F(CurrencyConvertDialogTest, ZeroPriceIsRefusedAndTheDialogStaysOpen)
{
    store({ row("CNY", 1), row("USD", 0) });
    // The server list is empty as well, so a fetch brings no rate to replace the stored 0.
    currencies->setList(Json::array());
    auto result = start(0, std::nullopt, values("USD", 100));
    ASSERT_TRUE(waitFor([&] { return shown.contains(S::currency_rate_unusable()); }));
    EXPECT_EQ(field("currency_convert_price")->text(), QString());

    // Nothing converted: confirmation asks for the amounts.
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    EXPECT_TRUE(shown.contains(QStringLiteral("请输入转换金额")));
    EXPECT_FALSE(result->has_value());

    // A typed rate works; the base amount needs no stored price here.
    type(field("currency_convert_price"), QStringLiteral("7"));
    EXPECT_EQ(field("currency_convert_target")->text(), QStringLiteral("700.00"));
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    EXPECT_DOUBLE_EQ(result->value()->baseValue, 700);
}

TEST_F(CurrencyConvertDialogTest, FeeAboveTheAmountKeepsTheDialogOpen)
{
    store({ row("CNY", 1), row("USD", 7) });
    CurrencyValues v = values("USD", 100, 5);
    v.targetSymbol = QStringLiteral("CNY");
    AccountRef to;
    to.currency = QStringLiteral("CNY");
    auto result = start(2, to, v);
    // The fee comes off before the conversion: (100 - 5) * 7 = 665.
    ASSERT_TRUE(waitFor([&] {
        return field("currency_convert_target") && field("currency_convert_target")->text() == "665.00";
    }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("currency_convert_formula"))->text(),
        QStringLiteral("≈(100.00-5.00)*7.00000000"));
    // A transfer's source currency cannot be changed.
    EXPECT_FALSE(find(QStringLiteral("currency_convert_source_chip"))->isEnabled());

    type(field("currency_convert_fee"), QStringLiteral("120"));
    // The fee makes the target negative; a typed target leaves only the fee check.
    type(field("currency_convert_target"), QStringLiteral("700"));
    // The new fee alone gave (100 - 120) * 7 = -140; the typed 700 replaces that, so the refusal
    // below comes from 120 being more than 100.
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    EXPECT_TRUE(shown.contains(S::bill_fee_can_not_than_total_money()));
    EXPECT_FALSE(result->has_value());

    QTest::mouseClick(find(QStringLiteral("currency_convert_cancel")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    // Finished but without values: the outer optional is set and the inner one is empty.
    EXPECT_FALSE(result->value());
}

TEST_F(CurrencyConvertDialogTest, SourceCurrencyChosenFromTheSelectedSheet)
{
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    store({ row("CNY", 1, 1), row("USD", 7, 1), row("EUR", 8, 1) });
    auto result = start(0, std::nullopt, values("USD", 10));
    ASSERT_TRUE(waitFor([&] {
        return field("currency_convert_price") && field("currency_convert_price")->text() == "7.00000000";
    }));
    QTest::mouseClick(find(QStringLiteral("currency_convert_source_chip")), Qt::LeftButton);
    auto *sheet = find<SelectedCurrencyListSheet>(QStringLiteral("selected_currency_sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet->model()->rowCount() == 3; }));
    // The row is looked up by symbol, so the test does not depend on the sheet's order.
    const int eur = sheet->model()->indexOfSymbol(QStringLiteral("EUR"));
    sheet->listView()->setFocus();
    sheet->listView()->setCurrentIndex(sheet->listView()->listModel()->index(eur));
    QTest::keyClick(sheet->listView(), Qt::Key_Enter);
    ASSERT_TRUE(
        waitFor([&] { return field("currency_convert_price")->text() == QStringLiteral("8.00000000"); }));
    // The amount 10 stays and only the rate changes: 10 * 8 = 80.
    EXPECT_EQ(field("currency_convert_target")->text(), QStringLiteral("80.00"));
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    EXPECT_EQ(result->value()->srcSymbol, QStringLiteral("EUR"));
}

// Pasted or typed, an amount field keeps only a finite amount within the
// largest one, and the confirmation refuses a converted amount beyond it.
TEST_F(CurrencyConvertDialogTest, AmountFieldsAndTheConfirmationKeepAmountsFiniteAndWithinTheLargest)
{
    store({ row("CNY", 1), row("USD", 7) });
    auto result = start(0, std::nullopt, values("USD", 100));
    ASSERT_TRUE(waitFor([&] {
        return field("currency_convert_price") && field("currency_convert_price")->text() == "7.00000000";
    }));
    // The rows run in order on one open dialog, so each starts from the text the rows before it
    // left. The last row must stay last: the confirmation below needs 9999999999.99 in the source
    // field. Typed text is judged key by key, so 10000000000 keeps its first ten digits and 1e99
    // loses only the e; pasted text is taken or refused as a whole.
    const struct {
        const char *field;
        const char *text;
        bool paste;
        const char *kept; // the field's text afterwards; null: unchanged
    } cases[] = {
        { "currency_convert_source", "Infinity", true, nullptr },
        { "currency_convert_source", "-Infinity", true, nullptr },
        { "currency_convert_source", "NaN", true, nullptr },
        { "currency_convert_source", "1e99", true, nullptr },
        { "currency_convert_source", "1e400", true, nullptr },
        { "currency_convert_target", "1e99", true, nullptr },
        { "currency_convert_fee", "Infinity", true, nullptr },
        { "currency_convert_source", "10000000000", true, nullptr },
        { "currency_convert_source", "10000000000", false, "1000000000" }, // the eleventh digit
        { "currency_convert_source", "1e99", false, "199" }, // the letter
        { "currency_convert_source", "9999999999.99", true, "9999999999.99" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.paste ? " pasted " : " typed ") + c.text);
        QLineEdit *f = field(c.field);
        if (!f || !f->isEnabled())
            continue;
        // Read before the input, since a null kept means this text must still be there afterwards.
        const QString before = f->text();
        if (c.paste) {
            f->setFocus();
            f->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.text));
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        } else {
            type(f, QString::fromLatin1(c.text));
        }
        EXPECT_EQ(f->text(), c.kept ? QString::fromLatin1(c.kept) : before);
    }

    // 9999999999.99 dollars at 7 is beyond the largest amount in yuan.
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    // The source itself is within the limit; the product, 69999999999.93, is what gets refused.
    EXPECT_TRUE(shown.contains(S::bill_money_too_large()));
    EXPECT_FALSE(result->has_value());

    // The largest amount on both sides is taken.
    type(field("currency_convert_target"), QStringLiteral("9999999999.99"));
    QTest::mouseClick(find(QStringLiteral("currency_convert_confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->has_value(); }));
    ASSERT_TRUE(result->value());
    // Compared exactly, since the largest amount must come back unchanged; the base equals the
    // target because both are CNY.
    EXPECT_EQ(result->value()->srcValue, 9999999999.99);
    EXPECT_EQ(result->value()->targetValue, 9999999999.99);
    EXPECT_EQ(result->value()->baseValue, 9999999999.99);
}

} // namespace
