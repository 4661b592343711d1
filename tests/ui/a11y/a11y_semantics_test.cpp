/*
 * Pins the exact wording of the labels that A11ySemantics builds for screen readers. The class
 * takes its texts from a replaceable source shared by the whole process, so the fixture installs a
 * small English table before each test and clears it afterwards, and some tests switch to a
 * Chinese one midway. Expected strings therefore combine a table's text with the order, joining
 * and omission rules under test. The last test runs without the fixture, on the default source.
 */
#include "common/time/local_date.h"
#include "ui/a11y/a11y_semantics.h"
#include "utils/date_utils.h"

#include <QMap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Placeholders are numbered from {0}. A label that needs a key not listed here comes out with the
// key in angle brackets, so new labels need an entry.
const QMap<QString, QString> kEnglish {
    { "a11y_negative_amount", "minus {0}" },
    { "a11y_amount_yuan", "{0} yuan" },
    { "a11y_amount_label", "Amount {0}" },
    { "a11y_save_success", "Saved: {0}" },
    { "a11y_bill_asset", "Asset {0}" },
    { "a11y_bill_remark", "Note {0}" },
    { "a11y_bill_count", "{0} bills" },
    { "a11y_bill_image_index", "Image {0} of {1}" },
    { "a11y_stat_month_day", "Month {0}, day {1}" },
    { "a11y_balance", "Balance {0}" },
    { "a11y_balance_hidden", "Balance hidden" },
    { "a11y_available", "Available {0}" },
    { "a11y_asset_group_total", "Total {0}" },
    { "a11y_asset_group_total_hidden", "Total hidden" },
    { "a11y_stat_mom_up", "Up {0} vs last period" },
    { "a11y_stat_mom_down", "Down {0} vs last period" },
    { "a11y_expand_sub_category", "Has subcategories, double tap to expand" },
    { "a11y_selected_sub_count", "{0} subcategories selected" },
    { "a11y_filter_option", "{0}, {1}" },
    { "a11y_search_filter_applied", "Applied" },
    { "a11y_search_mode_exact", "Exact search" },
    { "a11y_selected", "Selected" },
    { "a11y_unselected", "Not selected" },
    { "a11y_expanded", "Expanded" },
    { "a11y_collapsed", "Collapsed" },
    { "a11y_double_tap_expand", "Double tap to expand" },
    { "a11y_double_tap_collapse", "Double tap to collapse" },
    { "spend", "Expense" },
    { "income", "Income" },
    { "transfer", "Transfer" },
    { "balance", "Balance" },
    { "baoxiao", "Reimb." },
    { "tag", "Tags" },
    { "common_hidden", "Hidden" },
    { "asset_not_count", "Not Included" },
};
// Holds just the texts used after a test switches language; other keys would come back in angle
// brackets.
const QMap<QString, QString> kChinese {
    { "a11y_negative_amount", "负的 {0}" },
    { "a11y_amount_yuan", "{0}元" },
    { "spend", "支出" },
};

A11ySemantics::TextSource sourceOf(const QMap<QString, QString> &table)
{
    // The table is captured by value, so the source stays valid however long it is installed.
    return [table](const QString &key, const QStringList &args) {
        QString s = table.value(key, "<" + key + ">");
        // Fills placeholders in turn: "Image {0} of {1}" with 2 and 5 becomes "Image 2 of 5".
        for (int i = 0; i < args.size(); ++i)
            s.replace("{" + QString::number(i) + "}", args[i]);
        return s;
    };
}

class A11ySemanticsTest : public ::testing::Test {
protected:
    void SetUp() override { A11ySemantics::setTextSource(sourceOf(kEnglish)); }
    void TearDown() override
    {
        A11ySemantics::setTextSource({});
        // An announcer may capture a test's local variables by reference, so it must not outlive
        // that test.
        A11ySemantics::setAnnouncer({});
    }
};
} // namespace

TEST_F(A11ySemanticsTest, SpokenMoneyTextTurnsSignsIntoWords)
{
    // A sign counts before or after the currency symbol, in ASCII, full-width or mathematical
    // form, and spaces around it go. Brackets mean negative only around an amount, so "()" stays.
    // The hyphen in "12-3" is no sign, and text already worded as negative, in either language,
    // must not get a second word.
    const std::pair<QString, QString> cases[] = {
        { "", "" },
        { "   ", "" },
        { "-¥12.50", "minus ¥12.50" },
        { "¥-12.50", "minus ¥12.50" },
        { "¥ − 12.50", "minus ¥12.50" },
        { "－3", "minus 3" },
        { "+¥8.00", "¥8.00" },
        { "+  8", "8" },
        { "(3.20)", "minus 3.20" },
        { "(5)", "minus 5" },
        { "()", "()" },
        { "12-3", "12-3" },
        { "minus 3", "minus 3" },
        { "Minus 3", "Minus 3" },
        { "负的 3", "负的 3" },
        { "  ¥12.50 ", "¥12.50" },
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(A11ySemantics::spokenMoneyText(in), out);
    }
    // The word is looked up on each call, so a new source takes effect at once.
    A11ySemantics::setTextSource(sourceOf(kChinese));
    EXPECT_EQ(A11ySemantics::spokenMoneyText("-¥12.50"), "负的 ¥12.50");
}

TEST_F(A11ySemanticsTest, AmountsInYuanDropTheSignAndWholeDecimals)
{
    // Whole amounts lose their decimals and others get two, so 12.5 is spoken as 12.50. Negative
    // zero must read like zero.
    const std::pair<double, QString> cases[] = {
        { -12, "12 yuan" },
        { 12.5, "12.50 yuan" },
        { 0, "0 yuan" },
        { -0.0, "0 yuan" },
        { 1234567.891, "1234567.89 yuan" },
    };
    for (const auto &[amount, spoken] : cases) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(A11ySemantics::spokenAmountYuan(amount, false), spoken);
    }
    // The flag turns on thousands separators.
    EXPECT_EQ(A11ySemantics::spokenAmountYuan(1234567, true), "1,234,567 yuan");
    A11ySemantics::setTextSource(sourceOf(kChinese));
    EXPECT_EQ(A11ySemantics::spokenAmountYuan(-12, false), "12元");
    // Unlike the yuan form, spokenMoney() keeps the sign, as a word, and keeps two decimals.
    EXPECT_EQ(A11ySemantics::spokenMoney(-12.5, "¥"), "负的 ¥12.50");
}

TEST_F(A11ySemanticsTest, BillTypeWordsAndSummaries)
{
    // Types 0 and 5 share a word, as do 2 and 3; 4 and 20 have none and give an empty string.
    const std::pair<int, QString> types[] = { { 0, "Expense" }, { 5, "Expense" }, { 1, "Income" },
        { 2, "Transfer" }, { 3, "Transfer" }, { 4, "" }, { 20, "" } };
    for (const auto &[type, word] : types)
        EXPECT_EQ(A11ySemantics::billTypeName(type), word) << type;

    // The call passes asset, category, note, type, amount, but the spoken order is type, category,
    // amount, then asset and note.
    EXPECT_EQ(A11ySemantics::billSummary("Cash", "Food", "lunch", 0, 12.5),
        "Expense Food 12.50 yuan，Asset Cash，Note lunch");
    EXPECT_EQ(A11ySemantics::saveSuccess("Cash", "Food", "lunch", 0, 12.5),
        "Saved: Expense Food 12.50 yuan，Asset Cash，Note lunch");
    // An empty asset and a note of spaces vanish along with their separators.
    EXPECT_EQ(A11ySemantics::billSummary("", "Food", "  ", 0, 12.5), "Expense Food 12.50 yuan");
    // With no type word and no category the amount leads, and the note is trimmed.
    EXPECT_EQ(A11ySemantics::billSummary("Cash", "", " x ", 4, 3), "3 yuan，Asset Cash，Note x");
    EXPECT_EQ(
        A11ySemantics::billSummary("Cash", "Food", "", 0, 1234, true), "Expense Food 1,234 yuan，Asset Cash");
}

TEST_F(A11ySemanticsTest, GroupPreviewAndImageLabels)
{
    // Zero sums are left out, so a group with none is just its title.
    EXPECT_EQ(A11ySemantics::billGroupLabel("¥", "May 3", 0, 0, 0), "May 3");
    // The sums are passed as reimbursement, income, expense and spoken as income, expense,
    // reimbursement.
    EXPECT_EQ(A11ySemantics::billGroupLabel("¥", "May 3", 5, 100, 20.5),
        "May 3，Income ¥100.00，Expense ¥20.50，Reimb. ¥5.00");
    EXPECT_EQ(A11ySemantics::billPreviewMoneyLabel(12, "", "Food", "Cash", "Amount"),
        "Amount，12 yuan，Food，Cash");
    EXPECT_EQ(A11ySemantics::billPreviewMoneyLabel(std::nullopt, "a", "", "", ""), "a");
    // Empty tags are dropped, but the heading stays even when no tag is left.
    EXPECT_EQ(A11ySemantics::billPreviewTagsLabel({ "", "" }), "Tags");
    EXPECT_EQ(A11ySemantics::billPreviewTagsLabel({ "Trip", "", "Work" }), "Tags，Trip，Work");
    const qint64 may3 = localSeconds(2024, 5, 3, 12, 0, 0);
    // This label joins its parts with spaces, and the 1 selects the word "Income".
    EXPECT_EQ(
        A11ySemantics::billImageCellLabel(may3, 1, "Salary", 8000), "Salary Income 8000 yuan Month 5, day 3");
    EXPECT_EQ(A11ySemantics::billImageSectionLabel(true, "May"), "May，Collapsed");
    EXPECT_EQ(A11ySemantics::billImageIndexLabel(2, 5), "Image 2 of 5");
    EXPECT_EQ(A11ySemantics::billCountLabel(7), "7 bills");
    EXPECT_EQ(A11ySemantics::amountLabel("12.00"), "Amount 12.00");
}

TEST_F(A11ySemanticsTest, AccountLabels)
{
    EXPECT_EQ(A11ySemantics::balanceLabel(std::nullopt, true), "Balance hidden");
    // An empty balance gives no label at all, not a bare "Balance", so callers can leave it out.
    EXPECT_EQ(A11ySemantics::balanceLabel(QString(), false), std::nullopt);
    EXPECT_EQ(A11ySemantics::balanceLabel(QString("-¥3.00"), false), "Balance minus ¥3.00");
    // The state words come last, after the due text, whatever their place in the call.
    EXPECT_EQ(A11ySemantics::assetSummary(
                  QString("¥10.00"), "Card", false, QString("¥90.00"), true, true, QString("Due in 3 days")),
        "Card，Balance ¥10.00，Available ¥90.00，Due in 3 days，Hidden，Not Included");
    EXPECT_EQ(A11ySemantics::assetSummary(QString(""), "Cash"), "Cash");
    // A hidden total replaces the amount: the ¥5 passed in must not be spoken.
    EXPECT_EQ(A11ySemantics::assetGroupSummary(true, true, "Cards", "¥5"), "Cards，Total hidden，Collapsed");
    EXPECT_EQ(A11ySemantics::assetGroupSummary(false, false, "Cards", ""), "Cards，Expanded");
    EXPECT_EQ(
        A11ySemantics::assetGroupSummary(false, false, "Cards", "-5"), "Cards，Total minus 5，Expanded");
    // The label names the present state but the hint names the action, so a collapsed group says
    // "expand".
    EXPECT_EQ(A11ySemantics::assetGroupHint(true), "Double tap to expand");
}

TEST_F(A11ySemanticsTest, StatisticsLabels)
{
    // The second argument is the earlier period and the third the current one; they decide the
    // direction, while the spoken difference is the text passed in. A change of 0.004 gives no
    // hint, nor does a missing earlier value.
    EXPECT_EQ(A11ySemantics::statMomHint("0.00", 10, 10.004), std::nullopt);
    EXPECT_EQ(A11ySemantics::statMomHint("1.00", 10, 9), "Down 1.00 vs last period");
    EXPECT_EQ(A11ySemantics::statMomHint("1.00", 9, 10), "Up 1.00 vs last period");
    EXPECT_EQ(A11ySemantics::statMomHint("1.00", std::nullopt, 10), std::nullopt);
    EXPECT_EQ(A11ySemantics::statTimeRowLabel("-5", "March", "10", "15"),
        "March，Income 10，Expense 15，Balance minus 5");
    // The three figures keep their words even when empty, while an empty row title is dropped.
    EXPECT_EQ(A11ySemantics::statTimeRowLabel("", "", "", ""), "Income ，Expense ，Balance ");
    // The share is trimmed and spoken before the amount; the expand hint closes the label.
    EXPECT_EQ(
        A11ySemantics::statCategoryRowLabel("¥20", true, QString("Up 2 vs last period"), "Food", " 40% "),
        "Food，40%，¥20，Up 2 vs last period，Has subcategories, double tap to expand");
    EXPECT_EQ(A11ySemantics::statMemberLabel("¥20", "Ann", ""), "Ann，¥20");
    EXPECT_EQ(A11ySemantics::statMetricLabel("Total", ""), "Total");
    EXPECT_EQ(A11ySemantics::statMetricLabelFromValue("Total", -3, "$"), "Total，minus $3.00");
}

TEST_F(A11ySemanticsTest, FilterAndSelectionLabels)
{
    // The empty name is dropped before counting, which leaves Food and Trip: the first name plus a
    // count of 2. The count suffix is the same under the English table, so it does not come from
    // the text source.
    EXPECT_EQ(A11ySemantics::filterEntryLabel("Tags", { "", "Food", "Trip" }), "Tags，Food 等2项");
    EXPECT_EQ(A11ySemantics::filterEntryLabel("Tags", { "Food" }), "Tags，Food");
    EXPECT_EQ(A11ySemantics::filterEntryLabel("Tags", { "" }), "Tags");
    EXPECT_EQ(A11ySemantics::categoryFilterItemLabel("Food", true, std::nullopt, false, 0), "Food");
    EXPECT_EQ(A11ySemantics::categoryFilterItemLabel("Food", false, true, true, 2),
        "Food，Not selected，Expanded，2 subcategories selected");
    // An unselected option says nothing about its state here, while the toggle form below says
    // "Not selected". The plain comma comes from the table's text, the full-width one from joining
    // the parts.
    EXPECT_EQ(A11ySemantics::filterOptionLabel("Type", "Expense", false), "Type, Expense");
    EXPECT_EQ(A11ySemantics::filterOptionLabel("Type", "Expense", true), "Type, Expense，Selected");
    EXPECT_EQ(
        A11ySemantics::filterToggleOptionLabel("Type", "Expense", false), "Type, Expense，Not selected");
    EXPECT_EQ(A11ySemantics::searchFilterLabel(true, "Date", QString("May")), "Date，May，Applied");
    EXPECT_EQ(A11ySemantics::searchFilterLabel(false, "Date"), "Date");
    EXPECT_EQ(A11ySemantics::searchModeLabel(true), "Exact search，Selected");
}

TEST_F(A11ySemanticsTest, AnnouncementsGoToTheContextWindowAndNeverEmpty)
{
    QStringList spoken;
    QWidget *target = nullptr;
    A11ySemantics::setAnnouncer([&](QWidget *w, const QString &m) {
        target = w;
        spoken << m;
    });
    QWidget window;
    auto *child = new QWidget(&window);
    // An empty message must not reach the announcer; the list compared below would also show it.
    A11ySemantics::announce("", child);
    EXPECT_TRUE(spoken.isEmpty());
    A11ySemantics::announceSaveSuccess("Cash", "Food", child, "", 0, 2);
    EXPECT_EQ(spoken, QStringList({ "Saved: Expense Food 2 yuan，Asset Cash" }));
    // The announcement was made for the child, but the announcer receives its top-level window.
    EXPECT_EQ(target, &window);
}

TEST(A11ySemanticsCatalogue, LabelsComeFromTheTextAccessorByDefault)
{
    // An empty source puts back the default lookup.
    A11ySemantics::setTextSource({});
    // Before any catalogue is loaded the English defaults answer.
    const QString summary = A11ySemantics::billSummary("Cash", "Food", "lunch", 0, 12.5);
    // Either language passes, so the test does not depend on which catalogue the process has
    // loaded; the asset and note order is fixed in both.
    EXPECT_TRUE(summary.endsWith("，Asset Cash，Note lunch") || summary.endsWith("，资产 Cash，备注 lunch"))
        << summary.toStdString();
    // Checks only that the leading sign is gone, since the word replacing it depends on the
    // language.
    EXPECT_FALSE(A11ySemantics::spokenMoneyText("-¥3").startsWith("-"));
}
