/*
 * Pins down how one bill becomes a row of nineteen export columns, where the amount stays a number
 * and the other columns are compared as text. Most of it runs from a table of cases: each takes
 * the same plain expense, changes a few fields and names the columns it expects. The fixture fixes
 * what the texts depend on, such as the language, the time zone, the image host, the signed-in
 * user and the base currency. The flag text and the amount text are also tested on their own.
 */
#include "core/export/bill_export_row_helper.h"

#include "../core/l10n/text_state_guard.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/l10n/app_locale.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s.h"
#include "generated/l10n/s_base.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kMar5 = 1709626150; // 2024-03-05 08:09:10 UTC

// The texts, record services and deploy settings are shared by the whole process, so each test
// sets them up and puts them back; otherwise one test could change the results of the next.
class BillExportRowHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before S::load changes the texts, so that releasing it in TearDown can bring the
        // earlier state back.
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        // An image key that is not a full address is put behind this host, as the case with key k1
        // shows.
        DeploySettings::overrideForTest("bill_image_host", "https://img.test/");
        context.chinese = false;
        context.loginUserId = QStringLiteral("me");
        context.loginUserName = QStringLiteral("Amy");
        context.baseCurrency = QStringLiteral("CNY");
        // Read after S::load, since the text depends on the loaded language; the cases expect
        // "Other".
        context.otherCategory = S::bill_type_other();
    }
    void TearDown() override
    {
        DeploySettings::resetForTest();
        RecordServices::reset();
        _texts.reset();
    }

    // Holds UTC for the life of the fixture, so kMar5 reads 08:09:10 on a machine in any zone.
    ScopedTimeZone zone { "UTC" };
    ExportRowContext context;

private:
    std::unique_ptr<TextStateGuard> _texts;
};

// The name is optional so that a case can tell a category without a name from a bill without a
// category.
Category named(qint64 id, std::optional<QString> name, int type = 0)
{
    Category c(type);
    c.id = id;
    c.name = std::move(name);
    return c;
}

// Creates the extra on first use and then hands back the same one, so a case can set several
// fields in turn without wiping the earlier ones.
BillExtra &extraOf(Bill &b)
{
    if (!b.extra)
        b.extra = BillExtra();
    return *b.extra;
}

// The userid equals the context's loginUserId and no recorder name is set, which is why column 14
// falls back to "Amy".
Bill base(int type)
{
    Bill b;
    b.id = 42;
    b.userid = QStringLiteral("me");
    b.type = type;
    b.time = kMar5;
    b.money = 12.34;
    return b;
}

TEST_F(BillExportRowHelperTest, HeaderHasTheNineteenFixedTitles)
{
    // The titles are Chinese although the fixture loaded English, so they do not follow the
    // language.
    const QStringList titles = BillExportRowHelper::getExportTitle();
    ASSERT_EQ(titles.size(), 19);
    EXPECT_EQ(titles.first(), "ID");
    EXPECT_EQ(titles[6], "金额");
    EXPECT_EQ(titles[17], "账单图片");
    EXPECT_EQ(titles.last(), "关联账单");
}

// Each case changes a plain expense and names the columns it expects.
struct RowCase {
    const char *name;
    std::function<void(Bill &)> change;
    // Keyed by column, counted from 0. A column that is not named is not checked, so a case fails
    // just for what it is about.
    std::map<int, QVariant> expect;
};

TEST_F(BillExportRowHelperTest, ColumnsForEachKindOfBill)
{
    // The fee cases share one field: transfee 2 fills column 12 with "2.0", -3.5 fills column 13
    // with "3.5" and leaves 12 empty, and 0 leaves both empty.
    const std::vector<RowCase> cases = {
        { "plain expense", [](Bill &) {},
            { { 0, "dv42" }, { 1, "2024-03-05 08:09:10" }, { 2, "" }, { 3, "Other" }, { 4, "" },
                { 5, "Expense" }, { 6, 12.34 }, { 7, "CNY" }, { 11, "" }, { 12, "" }, { 13, "" },
                { 14, "Amy" }, { 15, "" }, { 16, "" }, { 17, "" }, { 18, "" } } },
        { "sub-category under a root",
            [](Bill &b) {
                // Column 3 takes the root from parentCategory and column 4 the bill's own
                // category.
                b.category = named(2, QStringLiteral("Breakfast"));
                b.parentCategory = named(1, QStringLiteral("Meals"));
                b.bookName = QStringLiteral("Home");
            },
            { { 2, "Home" }, { 3, "Meals" }, { 4, "Breakfast" } } },
        { "sub-category without a name",
            [](Bill &b) {
                b.category = named(2, std::nullopt);
                b.parentCategory = named(1, QStringLiteral("Meals"));
            },
            { { 3, "Meals" }, { 4, "Other" } } },
        { "root without a name",
            [](Bill &b) {
                // A nameless root leaves column 3 empty, whereas a nameless sub-category, as in
                // the case above, reads "Other".
                b.category = named(2, QStringLiteral("Breakfast"));
                b.parentCategory = named(1, std::nullopt);
            },
            { { 3, "" }, { 4, "Breakfast" } } },
        { "income reads the same amount, no sign", [](Bill &b) { b.type = Bill::Income; },
            { { 5, "Income" }, { 6, 12.34 } } },
        { "another currency: the amount and code as entered",
            [](Bill &b) {
                // The bill now carries three amounts: money 12.34, the converted 8888 and the
                // entered 1234567.89. The row takes the entered one together with its own currency
                // code.
                b.setCurrencyExtra(CurrencyExtra { .srcSymbol = QStringLiteral("USD"),
                    .targetSymbol = QStringLiteral("CNY"),
                    .baseSymbol = QStringLiteral("CNY"),
                    .srcValue = 1234567.89,
                    .targetValue = 8888,
                    .baseValue = 8888 });
            },
            { { 6, 1234567.89 }, { 7, "USD" } } },
        { "fee of two", [](Bill &b) { extraOf(b).transfee = 2; }, { { 12, "2.0" }, { 13, "" } } },
        { "coupon never shows a minus", [](Bill &b) { extraOf(b).transfee = -3.5; },
            { { 12, "" }, { 13, "3.5" } } },
        { "no fee", [](Bill &b) { extraOf(b).transfee = 0; }, { { 12, "" }, { 13, "" } } },
        { "both flags in English", [](Bill &b) { extraOf(b).flag = 3; }, { { 15, "nc&nb" } } },
        { "tags joined with #",
            [](Bill &b) {
                // The names are joined in the order of the list.
                Tag a;
                a.name = QStringLiteral("trip");
                Tag t;
                t.name = QStringLiteral("work");
                b.tagList = QList<Tag> { a, t };
            },
            { { 16, "trip#work" } } },
        { "image links skip keys without an address",
            [](Bill &b) {
                // The empty key in the middle is skipped without leaving a blank line, so two
                // links remain, one on each line. The last is a full address already and goes
                // through unchanged.
                b.images = QStringList { QStringLiteral("k1"), QString(),
                    QStringLiteral("https://cdn.test/x.png") };
            },
            { { 17, "https://img.test/k1!webporigin\nhttps://cdn.test/x.png" } } },
        { "someone else's bill without a name", [](Bill &b) { b.userid = QStringLiteral("other"); },
            { { 14, "" } } },
        { "an empty recorder name stays empty", [](Bill &b) { b.userName = QString(); }, { { 14, "" } } },
        { "reimbursed reimbursable expense",
            [](Bill &b) {
                // Both parts are needed: the next case sets baoxiaoed on a plain expense, and
                // column 11 stays empty.
                b.type = Bill::Baoxiao;
                extraOf(b).baoxiaoed = 1;
            },
            { { 11, "是" } } },
        { "reimbursement data on an expense is not reimbursed", [](Bill &b) { extraOf(b).baoxiaoed = 1; },
            { { 11, "" } } },
        { "refund names the refunded bill",
            [](Bill &b) {
                // The other bill is named in the same form as the bill's own id in column 0, "dv"
                // plus the number.
                b.type = Bill::Refund;
                extraOf(b).refundsid = 12;
            },
            { { 18, "dv12" } } },
        { "reimbursement record wins over refund",
            [](Bill &b) {
                // Both ids are set on purpose; the one that belongs to this bill type is taken,
                // giving dv7 and not dv12.
                b.type = Bill::BaoxiaoRecord;
                extraOf(b).bxsid = 7;
                extraOf(b).refundsid = 12;
            },
            { { 18, "dv7" } } },
        { "transfer accounts",
            [](Bill &b) {
                b.type = Bill::Transfer;
                b.fromact = QStringLiteral("Card");
                b.fromid = 3;
                b.targetact = QStringLiteral("Cash");
                b.targetid = 4;
            },
            { { 5, "Transfer" }, { 8, "Card" }, { 9, "Cash" } } },
        { "transfer without a target keeps it empty",
            [](Bill &b) {
                b.type = Bill::Transfer;
                b.fromact = QStringLiteral("Card");
                b.fromid = 3;
            },
            { { 8, "Card" }, { 9, "" } } },
    };
    for (const RowCase &c : cases) {
        Bill b = base(Bill::Spend);
        c.change(b);
        const QVariantList row = BillExportRowHelper::parseExportRow(b, context);
        // A fatal check, because the loop below indexes the row by column and would run past the
        // end of a shorter one.
        ASSERT_EQ(row.size(), 19) << c.name;
        for (const auto &[col, want] : c.expect) {
            // The amount has to stay a double so that the sheet gets a number. Compared as text, a
            // string "12.34" would pass unnoticed.
            if (col == BillExportRowHelper::kAmountColumn) {
                EXPECT_EQ(row[col].typeId(), QMetaType::Double) << c.name;
                EXPECT_DOUBLE_EQ(row[col].toDouble(), want.toDouble()) << c.name;
            } else {
                EXPECT_EQ(row[col].toString(), want.toString()) << c.name << " column " << col;
            }
        }
    }
}

TEST_F(BillExportRowHelperTest, FlagTextFollowsTheLanguage)
{
    struct Case {
        qint64 flag;
        bool chinese;
        const char *text;
    };
    // The flag is a set of bits: 1 leaves the bill out of income and expense, 2 out of the budget,
    // 3 both. The Chinese text for 3 is not the two others joined, since it does not repeat "不计";
    // the English one is plainly "nc" and "nb" with "&" between.
    for (const Case &c :
        std::vector<Case> { { 3, true, "不计收支&预算" }, { 1, true, "不计收支" }, { 2, true, "不计预算" },
            { 0, true, "" }, { 3, false, "nc&nb" }, { 1, false, "nc" }, { 2, false, "nb" } }) {
        BillExtra e;
        e.flag = c.flag;
        EXPECT_EQ(BillExportRowHelper::parseBillFlag(e, c.chinese), QString::fromUtf8(c.text)) << c.flag;
    }
    // A bill without an extra reads like one with flag 0.
    EXPECT_EQ(BillExportRowHelper::parseBillFlag(std::nullopt, true), "");
}

TEST_F(BillExportRowHelperTest, AmountTextIsTheShortestThatReadsBack)
{
    struct Case {
        double v;
        const char *text;
    };
    // Whole amounts keep one decimal, so 2 gives "2.0". Very large and very small values change to
    // exponent form: 0.000001 is still written out, 1.5e-7 is not, and 1e21 gets a plus sign in
    // its exponent.
    for (const Case &c : std::vector<Case> { { 2, "2.0" }, { 3.5, "3.5" }, { 0.1, "0.1" }, { 0.07, "0.07" },
             { 123456789.12, "123456789.12" }, { 1e21, "1e+21" }, { 1.5e-7, "1.5e-7" },
             { 0.000001, "0.000001" } })
        EXPECT_EQ(BillExportRowHelper::amountText(c.v), QString::fromLatin1(c.text)) << c.v;
}

} // namespace
