/*
 * Builds sample bills, turns them into row data, painted rows and widgets, and checks the titles,
 * amounts, colours, clicks and accessible actions that result. The fixture puts the process-wide
 * state (texts, session, theme, home switches, row hooks) into a known condition before each test
 * and clears most of it afterwards, so the tests do not depend on their order. Small builder
 * functions supply the bills, and their fixed ids and amounts reappear in the expected values.
 * Painting is checked by reading pixels from a QImage or, where the wording matters, by a paint
 * device that records the strings drawn on it.
 */
#include "ui/billlist/bill_item_row.h"

#include "bean/billlist/bill_groups.h"
#include "common/records/record_services.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/home_page/home_switch_providers.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s_base.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QAccessible>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// English texts, the signed-in user "me", light theme.
class BillItemRowTest : public ::testing::Test {
protected:
    // The text guard is created before the locale is loaded and released last in TearDown, so it
    // spans each change made to the texts here.
    void SetUp() override
    {
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        // Record code fetches its texts through this callback, so it has to be set before a row
        // with such texts is built.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        // The account id equals the userid that the builders below give their bills, so those
        // bills count as the user's own. The otherUser check depends on that match.
        SessionContext::instance().setAccount(QStringLiteral("me"), QStringLiteral("token"));
        SessionContext::instance().setMultiCurrency(false);
        ThemeState::instance().setThemeId(kThemeIdLight);
        HomeSwitchProviders::resetForTest();
        BillRowHooks::instance() = {};
    }
    void TearDown() override
    {
        // The edit hook set by a test captures that test's locals by reference, so it must be gone
        // before another test can reach it.
        BillRowHooks::instance() = {};
        // SetUp does not touch this source. Clearing it here is what lets the next test start with
        // the default colours, expense in red.
        setMoneyColorFlagSource({});
        HomeSwitchProviders::resetForTest();
        SessionContext::instance().reset();
        RecordServices::reset();
        _texts.reset();
    }

private:
    // Held by pointer so that its lifetime can start inside SetUp and end at a chosen point in
    // TearDown, after the other resets.
    std::unique_ptr<TextStateGuard> _texts;
};

// A top category is passed as level 1 with parent -1, a child as level 2 with the id of its
// parent. The id given to the constructor is overwritten at once.
Category category(qint64 id, const QString &name, int level, qint64 parent)
{
    Category c(0);
    c.id = id;
    c.name = name;
    c.level = level;
    c.parentId = parent;
    return c;
}

// An expense in the child "早餐" of "三餐", by the signed-in user.
Bill breakfast(int type = Bill::Spend, std::optional<QString> remark = std::nullopt)
{
    Bill b;
    // The click and edit tests expect exactly this id back from their callbacks.
    b.id = 7;
    b.userid = QStringLiteral("me");
    b.type = type;
    b.money = 12;
    b.status = Bill::StatusSynced;
    // No remark (nullopt) and a present but null QString are different inputs here, and the tests
    // use both.
    b.remark = remark;
    b.category = category(2, QStringLiteral("早餐"), 2, 1);
    b.parentCategory = category(1, QStringLiteral("三餐"), 1, -1);
    return b;
}

// A reimbursable bill of 100 with the given amount entered under a single key of its extra data.
// With 40 the money line is expected to show 60.00 as what is left.
Bill reimbursed(double amount)
{
    Bill b = breakfast(Bill::Baoxiao);
    b.money = 100;
    BillExtra e;
    IdAmounts bxs;
    bxs.set(900, amount);
    e.bxs = bxs;
    b.extra = e;
    return b;
}

// The packed bills get ids from 60 upwards while the pack itself has 50, so a row's billId tells
// whether it stands for the pack or for a bill inside it. With 0 the list is set but empty.
Bill pack(int bills)
{
    Bill p;
    p.id = 50;
    p.userid = QStringLiteral("me");
    p.type = Bill::BaoxiaoPack;
    p.status = Bill::StatusSynced;
    QList<Bill> inside;
    for (int i = 0; i < bills; ++i) {
        Bill r = breakfast(Bill::BaoxiaoRecord);
        r.id = 60 + i;
        r.money = 10;
        inside << r;
    }
    p.packBills = inside;
    return p;
}

// Three bools in a row are easy to swap: the order is icon, full category, remark first.
BillDisplaySettings settings(bool icon, bool full, bool remark)
{
    BillDisplaySettings s;
    s.showIcon = icon;
    s.fullCategory = full;
    s.remarkFirst = remark;
    return s;
}

TEST_F(BillItemRowTest, TitleAndSecondLineFollowTheDisplaySwitches)
{
    Bill pending = breakfast(Bill::Spend, QStringLiteral("豆浆"));
    // The status is the one thing that makes a row count as not synced here; the bills straight
    // from breakfast() are StatusSynced and expect no mark.
    pending.status = Bill::StatusChanged;
    struct Case {
        const char *name;
        Bill bill;
        BillDisplaySettings settings;
        const char *title;
        const char *subtitle;
        // True where the remark has taken the title's place and the category text has moved down
        // to the second line.
        bool subtitleIsTitle;
        bool notSynced;
    };
    const Case cases[] = {
        { "child alone", breakfast(), settings(false, false, false), "早餐", "", false, false },
        { "full category", breakfast(), settings(false, true, false), "三餐-早餐", "", false, false },
        { "reimbursable in full form", breakfast(Bill::Baoxiao), settings(false, true, false),
            "Reimb.-三餐-早餐", "", false, false },
        { "remark under the title", breakfast(Bill::Spend, QStringLiteral("豆浆")),
            settings(false, false, false), "早餐", "豆浆", false, false },
        { "remark first", breakfast(Bill::Spend, QStringLiteral("豆浆")), settings(false, true, true), "豆浆",
            "三餐-早餐", true, false },
        { "remark first without a remark", breakfast(Bill::Spend, QString()), settings(false, false, true),
            "早餐", "", false, false },
        { "pending, mark after the title", pending, settings(false, false, false), "早餐", "豆浆", false,
            true },
        { "pending in remark-first form, mark in the second line", pending, settings(false, false, true),
            "豆浆", "早餐", true, true },
        { "transfer",
            [] {
                // Only the category is cleared; the parent category from breakfast() stays set.
                // The title must still be the type name alone, even with the full category
                // switched on.
                Bill b = breakfast(Bill::Transfer);
                b.category = std::nullopt;
                return b;
            }(),
            settings(false, true, false), "Transfer", "", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Index and options stay the same for each case, so a difference in the row comes from the
        // bill or the display settings.
        const BillRowData row = makeBillItemRow(0, c.bill, {}, c.settings);
        EXPECT_EQ(row.title, QString::fromUtf8(c.title));
        // QString treats a null and an empty string as equal, so an expected "" accepts either.
        EXPECT_EQ(row.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(row.subtitleIsTitle, c.subtitleIsTitle);
        EXPECT_EQ(row.notSynced, c.notSynced);
    }
}

TEST_F(BillItemRowTest, MoneyLinesCarryTheAccountsAndNotes)
{
    auto transfer = [](const char *from, const char *to) {
        Bill b;
        b.userid = QStringLiteral("me");
        b.type = Bill::Transfer;
        b.money = 100;
        b.fromid = 1;
        b.targetid = 2;
        b.fromact = QString::fromUtf8(from);
        b.targetact = QString::fromUtf8(to);
        BillExtra e;
        // The fee is counted into the amount as well as named in the note: 100 plus 2 gives
        // "102.00" and "(Fee 2.00)".
        e.transfee = 2;
        b.extra = e;
        return b;
    };
    Bill plain = breakfast();
    struct Case {
        const char *name;
        Bill bill;
        const char *first;
        // The type that picks the amount's colour, which can differ from the bill's own: a partly
        // reimbursed Baoxiao bill reports Spend.
        int firstType;
        const char *second;
    };
    const Case cases[] = {
        { "nothing but the amount", plain, "-12.00", Bill::Spend, "" },
        { "partly reimbursed shows what is left without a sign", reimbursed(40), "60.00", Bill::Spend,
            "(Reimbursed 40.00/100.00)" },
        { "transfer with a fee", transfer("招行", "支付宝"), "102.00", Bill::Transfer,
            "招行->支付宝(Fee 2.00)" },
        { "transfer without a target name", transfer("招行", ""), "102.00", Bill::Transfer,
            "招行(Fee 2.00)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BillMoneySpans spans = BillViewHelper::getBillMoney(c.bill);
        EXPECT_EQ(spans.first, QString::fromUtf8(c.first));
        EXPECT_EQ(spans.firstType, c.firstType);
        EXPECT_EQ(spans.second, QString::fromUtf8(c.second));
    }
    // The same bill through the row builder, to check that the type from the money spans reaches
    // the row and that the title is struck through.
    const BillRowData row = makeBillItemRow(0, reimbursed(40), {}, {});
    EXPECT_TRUE(row.titleStruck);
    EXPECT_EQ(row.moneyType, Bill::Spend);
}

TEST_F(BillItemRowTest, MarksFlagsTagsAndOtherMembers)
{
    Bill flagged = breakfast();
    flagged.setFlag(BillExtra::FlagNotCount);
    BillRowData row = makeBillItemRow(0, flagged, {}, {});
    EXPECT_EQ(row.flagLabel, "Exclude from I&E");
    EXPECT_FALSE(row.flagInThirdLine);

    Tag tag;
    tag.name = QStringLiteral("出差");
    // Both flags together collapse into the one shorter label "Exclude", where the single flag
    // above has its own wording.
    flagged.setFlag(BillExtra::FlagNotCount | BillExtra::FlagNotBudget);
    flagged.tagList = QList<Tag> { tag };
    row = makeBillItemRow(0, flagged, {}, {});
    EXPECT_EQ(row.flagLabel, "Exclude");
    EXPECT_TRUE(row.flagInThirdLine) << "with tags the label leads the third line";
    ASSERT_EQ(row.tags.size(), 1);

    EXPECT_FALSE(makeBillItemRow(0, breakfast(), {}, {}).otherUser);
    Bill theirs = breakfast();
    theirs.userid = QStringLiteral("someone else");
    EXPECT_TRUE(makeBillItemRow(0, theirs, {}, {}).otherUser);

    BillItemOptions dated;
    dated.showDate = true;
    Bill onDay = breakfast();
    // QDateTime takes this as local time, so the stored seconds vary with the time zone while the
    // expected day remains 5 March.
    onDay.time = QDateTime(QDate(2024, 3, 5), QTime(9, 0)).toSecsSinceEpoch();
    // The trailing blank belongs to the date text, so comparisons must include it.
    EXPECT_EQ(makeBillItemRow(0, onDay, dated, {}).dateText, "03-05 ");
    dated.fullDate = true;
    EXPECT_EQ(makeBillItemRow(0, onDay, dated, {}).dateText, "2024-03-05 ");

    // The book name shows only in one account's list.
    Bill booked = breakfast();
    booked.bookId = 3;
    booked.bookName = QStringLiteral("家庭");
    EXPECT_TRUE(makeBillItemRow(0, booked, {}, {}).bookName.isEmpty());
    BillItemOptions forAsset;
    forAsset.forAsset = true;
    EXPECT_EQ(makeBillItemRow(0, booked, forAsset, {}).bookName, "家庭");
}

// The number of bills inside decides the form: none gives an empty row of height 0, one gives a
// row with that bill's id, 60, and three give a row with the pack's id, 50, and the count in the
// title.
TEST_F(BillItemRowTest, PacksShowNothingTheirOneBillOrThemselves)
{
    const BillRowStyle style = billRowStyle(currentTheme());
    const BillRowData empty = makeBillItemRow(0, pack(0), {}, {});
    EXPECT_EQ(empty.form, BillRowForm::Empty);
    EXPECT_EQ(billRowHeight(empty, style), 0);

    const BillRowData one = makeBillItemRow(0, pack(1), {}, {});
    EXPECT_EQ(one.billId, 60);
    EXPECT_EQ(one.title, "Reimb. record");
    EXPECT_EQ(one.billType, Bill::BaoxiaoRecord);

    const BillRowData three = makeBillItemRow(0, pack(3), {}, {});
    EXPECT_EQ(three.billId, 50);
    EXPECT_EQ(three.title, "Reimb. record(3)");
    EXPECT_EQ(billRowMoneyColor(three.moneyType, style), QColor(0x2E, 0x98, 0xFF));

    // One packed bill acts as that bill; three act as the pack (what their
    // taps open is tested through the app's routes).
    BillItemWidget oneRow(0, pack(1));
    BillItemWidget threeRows(0, pack(3));
    EXPECT_EQ(oneRow.spokenActionNames(), (QStringList { "Edit", "Delete" }));
    EXPECT_TRUE(threeRows.spokenActionNames().isEmpty());
}

TEST_F(BillItemRowTest, BatchRowsAskBeforeTheyChangeAndIgnoreRowTapsWhenNotClickable)
{
    // Declared ahead of the host widget, so the values the callbacks refer to outlive the rows
    // that hold those callbacks.
    QList<qint64> checked;
    bool allow = false;
    // Inside a navigator with the app's routes, so a tap that opened a
    // detail sheet would show.
    NamedRoutes::resetForTest();
    registerAppRoutes();
    QWidget host;
    host.resize(400, 600);
    auto *nav = new Navigator(&host);
    nav->resize(host.size());
    auto *page = new QWidget();
    nav->pushPage(page, QStringLiteral("/"));
    host.show();
    BillItemOptions o;
    o.canClick = false;
    o.onCheckClicked = [&](const Bill &b) { checked << b.id; };
    // The answer is read at the moment of the click, so flipping allow later changes the outcome
    // without building the row again.
    o.onPreCheckClicked = [&](const Bill &) -> std::optional<bool> { return allow; };
    // Created on the heap because the page, as its Qt parent, deletes it.
    auto *rowWidget = new BillItemWidget(0, breakfast(), o, page);
    BillItemWidget &row = *rowWidget;
    // A fixed width keeps the click positions meaningful: x = 40 falls on the check box and x =
    // 250 well to the right of it.
    row.resize(360, row.sizeHint().height());
    row.show();
    const int mid = row.height() / 2;
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(40, mid)); // on the check box, refused
    EXPECT_TRUE(checked.isEmpty());
    allow = true;
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(40, mid));
    EXPECT_EQ(checked, (QList<qint64> { 7 }));
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(250, mid)); // elsewhere: nothing
    EXPECT_EQ(checked.size(), 1);
    // The depth of 1 is the page pushed above; a detail sheet opened as a route would raise it.
    EXPECT_EQ(nav->depth(), 1) << "a row that cannot be clicked opens nothing";
    // No question asked means the change is allowed; keys toggle too.
    o.onPreCheckClicked = {};
    BillItemWidget free(0, breakfast(), o);
    free.show();
    free.setFocus();
    QTest::keyClick(&free, Qt::Key_Space);
    // This row shows the same bill, so the list now holds 7 twice. The check counts callbacks, not
    // distinct bills.
    EXPECT_EQ(checked.size(), 2);
    EXPECT_TRUE(free.spokenActionNames().isEmpty()) << "batch rows offer no edit or delete";
}

TEST_F(BillItemRowTest, MoneyColourSwitchSwapsExpenseAndIncome)
{
    const BillRowStyle style = billRowStyle(currentTheme());
    const QColor red(0xEB, 0x59, 0x5E), green(0x25, 0xB8, 0x7A);
    EXPECT_EQ(billRowMoneyColor(Bill::Spend, style), red);
    EXPECT_EQ(billRowMoneyColor(Bill::Income, style), green);
    // The style was made before this switch and is used again below, so the flag has to be read
    // when a colour is asked for, not when the style is built.
    setMoneyColorFlagSource([] { return false; });
    EXPECT_EQ(billRowMoneyColor(Bill::Spend, style), green);
    EXPECT_EQ(billRowMoneyColor(Bill::DebtLend, style), green);
    EXPECT_EQ(billRowMoneyColor(Bill::Income, style), red);
    // Refunds have a grey of their own and stay out of the swap between red and green.
    EXPECT_EQ(billRowMoneyColor(Bill::Refund, style), QColor(0x9E, 0x9E, 0x9E));
    // Rows keep the light colours in the dark theme too.
    ThemeState::instance().setThemeId(kThemeIdDark);
    // The style is built anew from the dark theme, yet the blue must equal the one the pack test
    // expects in the light theme.
    EXPECT_EQ(billRowMoneyColor(Bill::Baoxiao, billRowStyle(currentTheme())), QColor(0x2E, 0x98, 0xFF));
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST_F(BillItemRowTest, RowsSpeakTheirSummaryAndIdentifier)
{
    // The blanks around the remark are deliberate: the object name below must contain the trimmed
    // text.
    BillItemWidget row(0, breakfast(Bill::Spend, QStringLiteral("  豆浆 ")));
    EXPECT_EQ(row.objectName(), "transaction_item_豆浆");
    EXPECT_FALSE(row.row().a11yLabel.isEmpty());
    // Qt keeps ownership of the returned interface, so the test must not delete it.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), row.row().a11yLabel);
    ASSERT_NE(a->actionInterface(), nullptr);
    const QStringList actions = a->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains("Edit"));
    EXPECT_TRUE(actions.contains("Delete"));

    QList<qint64> edited;
    // Replaces the real edit step, so the accessible action can be followed to its end: doAction
    // must arrive here with the bill of the row.
    BillRowHooks::instance().editBill = [&](QWidget *, const Bill &b) { edited << b.id; };
    a->actionInterface()->doAction(QStringLiteral("Edit"));
    EXPECT_EQ(edited, (QList<qint64> { 7 }));

    BillItemOptions quiet;
    quiet.actions = false;
    quiet.canClick = false;
    BillItemWidget example(0, breakfast(), quiet);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&example)->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(example.objectName().isEmpty());
}

// A group with fixed title and totals.
class FixedGroup : public AbsBillGroup {
public:
    QString title;
    QString getTitle() override { return title; }
    // The title doubles as the collapse key, so setting it changes both.
    QString buildCollapseKey() const override { return title; }
};

TEST_F(BillItemRowTest, GroupHeadersRoundTheirCornersAndSpeakTheirTotals)
{
    FixedGroup day;
    day.title = QStringLiteral("3月5日");
    // Only an expense is added, which leaves income at 0 and lets the test check that the spoken
    // label omits that part.
    day.statSet.addPureSpend(30);
    BillGroupOptions o;
    const BillRowData open = buildBillGroup(day, o);
    EXPECT_EQ(open.groupTitle, day.title);
    EXPECT_TRUE(open.a11yLabel.startsWith(day.title + QStringLiteral("，"))) << open.a11yLabel.toStdString();
    EXPECT_FALSE(open.a11yLabel.contains(S::income())) << "no income part for 0";

    BillGroupDebt debt;
    EXPECT_TRUE(buildBillGroup(debt).groupTotal.isEmpty());
    // With neither title nor total there is nothing to speak, so the label stays empty instead of
    // holding a lone separator.
    EXPECT_TRUE(buildCommonGroup(QString(), std::nullopt).a11yLabel.isEmpty());
    EXPECT_EQ(buildCommonGroup("A", QStringLiteral("B")).a11yLabel, "A，B");

    // Collapsed: four round corners; open: only the top two.
    const BillRowStyle style = billRowStyle(currentTheme());
    // Paints a header and returns its bottom left pixel. A square corner is filled with the card
    // colour there, while a round one leaves the group background visible.
    auto corner = [&](bool collapsed) {
        BillGroupOptions g;
        g.isCollapsed = collapsed;
        BillRowData row = buildCommonGroup("T", QStringLiteral("1"), g);
        // Set on the row as well as in the options, because the row is what billRowHeight and
        // paintBillRow are given.
        row.collapsed = collapsed;
        QImage img(200, billRowHeight(row, style), QImage::Format_ARGB32);
        // Starting from transparent means that a colour found in the corner was put there by
        // paintBillRow.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paintBillRow(p, img.rect(), row, style);
        return img.pixelColor(0, img.height() - 1);
    };
    EXPECT_EQ(corner(true), style.groupBackground);
    EXPECT_EQ(corner(false), style.groupCard);
}

TEST_F(BillItemRowTest, InstallmentAndImportRows)
{
    Bill third = breakfast();
    third.remark = QString();
    // The index counts from 0 and the number shown from 1, so 2 becomes plan number 3.
    const BillRowData plan = buildInstallmentPlanBillItemRow(third, 2, true);
    EXPECT_EQ(plan.planNumber, 3);
    EXPECT_TRUE(plan.subtitle.endsWith(' ')) << "an empty remark still adds the blank";
    const BillRowStyle style = billRowStyle(currentTheme());
    QImage img(360, billRowHeight(plan, style), QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        paintBillRow(p, img.rect(), plan, style);
    }
    EXPECT_EQ(img.pixelColor(16 + 4, img.height() / 2), style.secondary) << "a bill to come";

    Bill imported;
    imported.type = Bill::Spend;
    imported.money = 8;
    // An imported bill carries its category as plain text and no category object; the title joins
    // the type name and this text.
    imported.catename = QStringLiteral("Food");
    Tag tag;
    tag.name = QStringLiteral("x");
    imported.tagList = QList<Tag> { tag };
    EXPECT_EQ(buildImportBillItemRow(imported).title, "Expense-Food");
    // Tags stay hidden unless the third argument asks for them, even when the bill has some.
    EXPECT_TRUE(buildImportBillItemRow(imported).tags.isEmpty());
    EXPECT_EQ(buildImportBillItemRow(imported, std::nullopt, true).tags.size(), 1);
    EXPECT_EQ(buildImportBillItemRow(imported).moneyText, "8.00") << "no type sign";
}

// The not-synced mark stands apart from the title before it ("早餐 [Not
// Synchronized]", never run together), after the title and in the second
// line alike.
TEST_F(BillItemRowTest, TheNotSyncedMarkKeepsAGapFromTheTitle)
{
    Bill pending = breakfast(Bill::Spend, QStringLiteral("豆浆"));
    pending.status = Bill::StatusChanged;
    const BillRowStyle style = billRowStyle(currentTheme());
    for (bool remarkFirst : { false, true }) {
        SCOPED_TRACE(remarkFirst ? "second line" : "after the title");
        BillRowData row = makeBillItemRow(0, pending, {}, settings(false, false, remarkFirst));
        ASSERT_TRUE(row.notSynced);
        const auto paint = [&](bool notSynced) {
            BillRowData r = row;
            // The only field that differs between the two pictures, so differing pixels come from
            // the mark. Both must have the same size, because the loops below read one at the
            // other's coordinates.
            r.notSynced = notSynced;
            QImage img(360, billRowHeight(r, style), QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            paintBillRow(p, img.rect(), r, style);
            return img;
        };
        const QImage plain = paint(false);
        const QImage marked = paint(true);
        // Where the mark is: the columns and rows the two pictures differ in.
        int markLeft = plain.width();
        int markRight = -1;
        int top = plain.height();
        int bottom = -1;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != marked.pixel(x, y)) {
                    markLeft = std::min(markLeft, x);
                    markRight = std::max(markRight, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(markRight, markLeft) << "a mark is drawn";
        // The text's last inked column before the mark, in the mark's rows.
        int textRight = -1;
        // In the unmarked picture the pixel at markRight shows the bare background of that row, so
        // a pixel unlike it counts as text. Limiting y to the mark's rows keeps the row's other
        // line out of the measurement. As x rises, the last hit is the rightmost inked column.
        for (int x = 0; x < markLeft; ++x)
            for (int y = top; y <= bottom; ++y)
                if (plain.pixel(x, y) != plain.pixel(markRight, y))
                    textRight = x;
        ASSERT_GE(textRight, 0);
        // A difference of 5 means four clear columns: with text ending at 40 and the mark starting
        // at 45, columns 41 to 44 are empty.
        EXPECT_GE(markLeft - textRight, 5)
            << "title ends at " << textRight << ", mark starts at " << markLeft;
    }
}

} // namespace

namespace {
// A paint device that keeps the texts drawn on it, as they were drawn.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size)
        : _size(size)
        , _engine(this)
    {
    }
    // QPainter asks for the engine through this const method but needs to change it, which is why
    // the member is mutable.
    QPaintEngine *paintEngine() const override { return &_engine; }
    // Filled in drawing order, one entry for each text item the painter hands over.
    QStringList texts;

protected:
    // Painter and font code take their measures from here. The constant 96 dpi keeps text widths
    // independent of the screen the test runs on.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the pixel ratio multiplied by its fixed scale here; with a ratio of 1
            // that is the scale itself.
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating the drawing by other means, so text
        // arrives as text items.
        explicit Engine(TextRecorder *owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , _owner(owner)
        {
        }
        // Must return true, or QPainter treats the device as unusable and draws nothing.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override { _owner->texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }

    private:
        // Not owned: the engine is a member of this recorder and so cannot outlive it.
        TextRecorder *_owner;
    };
    QSize _size;
    mutable Engine _engine;
};
} // namespace

// A row's remark is cut only where it does not fit: beside the date, the
// marks and the account of a search row, on a wide and a narrow list.
TEST_F(BillItemRowTest, TheRemarkTakesTheRoomTheRowLeavesIt)
{
    const QString remark = QStringLiteral("shopping at the market");
    struct Case {
        const char *name;
        QString account; // the second money line
        bool image = false;
        bool otherUser = false;
        QString flag;
    };
    const Case cases[] = {
        { "no account", {}, false, false, {} },
        { "short account", QStringLiteral("Cash"), false, false, {} },
        { "long account", QStringLiteral("Everyday Checking Account"), false, false, {} },
        { "account and notes", QStringLiteral("Cash(Refunded 12.00)"), false, false, {} },
        { "all marks", QStringLiteral("Cash"), true, true, QStringLiteral("Not counted") },
        { "all marks and a long account", QStringLiteral("Everyday Checking Account(Refunded 12.00)"), true,
            true, QStringLiteral("Not counted") },
    };
    const BillRowStyle style = billRowStyle(currentTheme());
    // Each case runs at both widths, since a cut that is needless on a wide list may show up only
    // on a narrow one, and the reverse.
    for (const int width : { 1160, 476 }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            // Filled by hand instead of from a Bill, so the texts that compete for room are
            // exactly those listed in the case.
            BillRowData row;
            row.billType = Bill::Spend;
            row.moneyType = Bill::Spend;
            row.title = QStringLiteral("Food");
            row.subtitle = remark;
            row.dateText = QStringLiteral("2026-10-28 ");
            row.moneyText = QStringLiteral("-255.77");
            row.moneyText2 = c.account;
            row.imageUrl = c.image ? QStringLiteral(":/missing.png") : QString();
            row.otherUser = c.otherUser;
            row.flagLabel = c.flag;
            // The height is asked for after the fields are set, because it is worked out from the
            // row.
            TextRecorder device(QSize(width, billRowHeight(row, style)));
            {
                QPainter p(&device);
                // A new cache for each painting, so no text prepared for another width or case can
                // be reused.
                BillRowTextCache texts;
                paintBillRow(p, QRect(0, 0, width, billRowHeight(row, style)), row, style, texts);
            }
            QString drawn;
            // Looks for the first letters instead of the whole remark, so a shortened one is still
            // found and shows up in the failure message. No other text in these rows starts with
            // "sh". If nothing matches, drawn stays empty and the check fails.
            for (const QString &t : device.texts)
                if (t.startsWith(QStringLiteral("sh")))
                    drawn = t;
            EXPECT_EQ(drawn, remark) << device.texts.join(" | ").toStdString();
        }
    }
}
