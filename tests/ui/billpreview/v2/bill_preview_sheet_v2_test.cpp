#include "core/routes/route_names.h"
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"

#include "../bill_preview_fixture.h"
#include "core/bill/bill_display_money.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/billentry/bill_entry_routes.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/category_grids_loaded.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/billpreview/bill_preview_bind_bills_layout.h"
#include "ui/billpreview/bill_preview_rows.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/billpreview/v2/bill_preview_v2_routes.h"
#include "ui/billpreview/v2/bill_preview_v2_rows.h"
#include "ui/main/app_routes.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/image/image_preview_page.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using Action = BillPreviewContent::Action;
using RowKind = BillPreviewContent::RowKind;

Tag tag(const char *id)
{
    Tag t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromLatin1(id);
    return t;
}

BillPreviewContent contentOf(const Bill &b, bool signedIn = true)
{
    return BillPreviewContent::buildV2(b, billPreviewMoney(b), signedIn);
}

// The detail sheet over the bill entry fixture's database, with the real
// entry page and the sheet's own route.
class BillPreviewSheetV2Test : public BillPreviewFixture {
protected:
    void SetUp() override
    {
        BillPreviewFixture::SetUp();
        visibleSheetV2CountProvider().resetForTest();
        registerBillEntryRoutes();
        registerBillPreviewV2Routes();
        SubmitBillPage::setCategoryLoaderForTest([](qint64 book, int type) -> QCoro::Task<QList<Category>> {
            co_return QList<Category> { category(type == 0 ? kSpendCate : kIncomeCate, type, book) };
        });
    }
    void TearDown() override
    {
        SubmitBillPage::setCategoryLoaderForTest({});
        BillPreviewFixture::TearDown();
    }

    // The open sheets, newest last (the classes carry no meta-object of their own).
    QList<BillPreviewSheetV2 *> sheets() const
    {
        QList<BillPreviewSheetV2 *> out;
        for (QWidget *w : nav->findChildren<QWidget *>(QStringLiteral("bill_preview_sheet_v2")))
            out << static_cast<BillPreviewSheetV2 *>(w);
        return out;
    }
    BillPreviewSheetV2 *openByRoute(const Bill &b, bool linked = true, bool actions = true)
    {
        openBillPreviewV2(home, b, linked, actions);
        const auto all = sheets();
        return all.isEmpty() ? nullptr : all.last();
    }
    SubmitBillPage *entryPage() const
    {
        for (QWidget *w : nav->findChildren<QWidget *>())
            if (auto *page = qobject_cast<SubmitBillPage *>(w))
                return page;
        return nullptr;
    }
};

TEST_F(BillPreviewSheetV2Test, ABillOpensByItsRouteIsEditedOnTheEntryPageAndDeletedWithItsBalance)
{
    std::optional<Bill> stored;
    ASSERT_NO_FATAL_FAILURE(enterExpenseOf30(&stored));

    BillPreviewSheetV2 *sheet = openByRoute(*stored);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(nav->top()->name(), Routes::kBillPreviewSheetV2);
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 1);
    for (const char *name : { "transaction_copy_button", "transaction_refund_button",
             "transaction_edit_button", "transaction_delete_button" })
        EXPECT_NE(find(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(sheet->frame()->titleLabel()->text(), S::bill_preview_title());
    auto *money = sheet->findChild<QWidget *>(QStringLiteral("bill_preview_v2_row_money"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(static_cast<BillPreviewV2MoneyBlock *>(money)->row().value, formatMoney(30, Bill::Spend));

    // Edit: the sheet closes and the entry page opens on the bill through its route.
    tap(find(QStringLiteral("transaction_edit_button")));
    ASSERT_TRUE(waitFor([&] { return sheets().isEmpty(); }));
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);
    EXPECT_EQ(nav->top()->name(), Routes::kSubmitBill);
    SubmitBillPage *page = entryPage();
    ASSERT_NE(page, nullptr);
    // Ready once its category grid has loaded.
    ASSERT_TRUE(waitFor([&] { return page->ready() && shownCategoryGridsLoaded(page); }));
    pumpEvents(10);
    SubmitBillPresenter *p = page->presenter();
    ASSERT_TRUE(p->isEdit());
    amount(*p, QStringLiteral("45.5"));
    ASSERT_TRUE(p->onSave(false)) << shown.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(finish(*p));
    EXPECT_DOUBLE_EQ(balance(A), 54.5) << "the edit moves the balance by the difference";
    auto edited = awaitTask(BillDao().findById(stored->id, true, true));
    ASSERT_TRUE(edited.has_value());
    EXPECT_DOUBLE_EQ(edited->money, 45.5);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; })) << "the entry page closed after saving";

    // Delete: confirmed, the balance comes back to the cent, the event goes out, the sheet closes.
    QList<Bill> deleted;
    auto l = eventBus().addListener(
        QStringLiteral("bill.delete"), [&](const QVariant &v) { deleted << v.value<Bill>(); });
    sheet = openByRoute(*edited);
    ASSERT_NE(sheet, nullptr);
    tap(sheet->action(Action::Delete));
    confirmDelete();
    ASSERT_TRUE(waitFor([&] { return !deleted.isEmpty(); }));
    eventBus().removeListener(QStringLiteral("bill.delete"), l);
    EXPECT_EQ(deleted[0].id, stored->id);
    EXPECT_DOUBLE_EQ(balance(A), 100);
    EXPECT_TRUE(waitFor([&] { return sheets().isEmpty(); }));
    const auto row = this->stored(stored->id);
    EXPECT_TRUE(!row || row->status == Bill::StatusDeleted);
    EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; }));
}

TEST_F(BillPreviewSheetV2Test, TheOverHalfRuleCountsThreeFeatures)
{
    auto withRemark = [&](int length) {
        Bill b = bill(1);
        b.remark = QString(length, QLatin1Char('x'));
        return b;
    };
    struct Case {
        const char *name;
        Bill b;
        bool overHalf;
    };
    Bill plain = bill(1);
    plain.remark.reset();
    Bill longAndTags = withRemark(40);
    longAndTags.tagList = QList<Tag> { tag("a") };
    Bill tagsImages = withRemark(39);
    tagsImages.tagList = QList<Tag> { tag("a") };
    tagsImages.images = QStringList { QStringLiteral("k1") };
    Bill tagsOnly = withRemark(39);
    tagsOnly.tagList = QList<Tag> { tag("a") };
    Bill emptyMember = tagsOnly;
    emptyMember.userName = QString();
    Bill member = tagsOnly;
    member.userName = QStringLiteral("Amy");
    Bill automatic = tagsOnly;
    automatic.platform = Bill::PlatformAuto;
    automatic.packId = 5;
    Bill recurring = tagsOnly;
    recurring.platform = Bill::PlatformRepeat;
    recurring.packId = 5;
    Bill recurringNoPack = tagsOnly;
    recurringNoPack.platform = Bill::PlatformRepeat;
    Bill refunded = tagsOnly;
    refunded.extra = BillExtra();
    refunded.extra->rfds = IdAmounts();
    refunded.extra->rfds->set(9, 1);
    const Case cases[] = {
        { "nothing", plain, false },
        { "a remark of 40 and tags", longAndTags, true },
        { "a remark of 39, tags and images", tagsImages, true },
        { "a remark of 39 and tags", tagsOnly, false },
        { "an empty member name gives no point", emptyMember, false },
        { "a member name", member, true },
        { "automatic bookkeeping gives no point", automatic, false },
        { "a recurring bill", recurring, true },
        { "a recurring bill without its pack", recurringNoPack, false },
        { "refunded", refunded, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(shouldBillPreviewOverHalf(c.b), c.overHalf) << c.name;

    // An over-half sheet takes between 40 % and 90 % of the window.
    Route *over = BillPreviewSheetV2::route(longAndTags);
    nav->push(over);
    pumpEvents(20);
    EXPECT_GE(over->panelRect().height(), int(0.4 * nav->height()));
    EXPECT_LE(over->panelRect().height(), int(0.9 * nav->height()) + 1);
}

TEST_F(BillPreviewSheetV2Test, RowsFollowTheBillAndTheSignedInState)
{
    // A member row shows a present but empty name; the automatic source only while signed in.
    Bill automatic = bill(2);
    automatic.platform = Bill::PlatformAuto;
    automatic.userName = QString();
    const BillPreviewContent in = contentOf(automatic, true);
    ASSERT_NE(in.row(RowKind::Owner), nullptr);
    EXPECT_EQ(in.row(RowKind::Owner)->value, QString());
    ASSERT_NE(in.row(RowKind::Source), nullptr);
    EXPECT_EQ(in.row(RowKind::Source)->value, S::dovane_auto_title());
    EXPECT_FALSE(in.row(RowKind::Source)->arrow);
    EXPECT_EQ(contentOf(automatic, false).row(RowKind::Source), nullptr);

    // A reimbursement record with a category: neither a type nor a category row.
    Bill record = bill(3);
    record.type = Bill::BaoxiaoRecord;
    Category c(0);
    c.id = kSpendCate;
    c.name = QStringLiteral("Food");
    record.category = c;
    record.cateid = kSpendCate;
    const BillPreviewContent r = contentOf(record);
    EXPECT_EQ(r.row(RowKind::Category), nullptr);
    EXPECT_EQ(r.row(RowKind::Account)->label, S::baoxiao_in_assest());
    EXPECT_EQ(r.title, S::bill_preview_title_ed_baoxiao());
    EXPECT_TRUE(r.showSourceSection);
}

TEST_F(BillPreviewSheetV2Test, TheAmountBlockHoldsEveryMoneyNote)
{
    const QString sp = S::common_money_space();
    struct Case {
        const char *name;
        Bill b;
        QString label;
        QString total;
        QStringList lines;
    };
    Bill transfer = bill(10);
    transfer.type = Bill::Transfer;
    transfer.money = 98;
    transfer.setFeeOrCoupon(2);
    Bill coupon = bill(11);
    coupon.money = 90;
    coupon.setFeeOrCoupon(-10);
    Bill refundedAll = bill(12);
    refundedAll.money = 50;
    refundedAll.extra = BillExtra();
    refundedAll.extra->rfds = IdAmounts();
    refundedAll.extra->rfds->set(13, 50);
    const Case cases[] = {
        { "a transfer with a fee", transfer, S::tranfser_money(), formatMoney(100, Bill::Transfer),
            { S::fee() + sp + QStringLiteral("2.00") + QStringLiteral(", ") + S::transfer_in_real() + sp
                + QStringLiteral("98.00") } },
        { "an expense with a coupon", coupon, S::money(), QStringLiteral("-100.00"),
            { S::coupon_short() + sp + QStringLiteral("10.00") + QStringLiteral(", ") + S::spend_real() + sp
                + QStringLiteral("90.00") } },
        { "an expense refunded in full", refundedAll, S::money(), QStringLiteral("-50.00"),
            { S::refund_money_all() + QStringLiteral(", ") + S::spend_real() + sp
                + QStringLiteral("0.00") } },
    };
    for (const Case &c : cases) {
        const BillPreviewContent content = contentOf(c.b);
        const auto *m = content.row(RowKind::Money);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->label, c.label) << c.name;
        EXPECT_EQ(m->value, c.total) << c.name;
        EXPECT_EQ(m->lines, c.lines) << c.name;
        EXPECT_EQ(content.row(RowKind::FeeOrCoupon), nullptr) << c.name << ": no row of its own";
    }

    // The block speaks as one element: label, spoken total, notes, flag.
    Bill flagged = coupon;
    flagged.setFlag(3);
    BillPreviewSheetV2 sheet(flagged);
    auto *block = static_cast<BillPreviewV2MoneyBlock *>(
        sheet.findChild<QWidget *>(QStringLiteral("bill_preview_v2_row_money")));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->accessibleName().startsWith(S::money() + QStringLiteral("，")));
    EXPECT_TRUE(block->accessibleName().endsWith(QStringLiteral("，") + S::bill_flag_both()));
    EXPECT_GE(block->heightForWidth(400), BillPreviewV2MoneyBlock::kMinHeight);
}

TEST_F(BillPreviewSheetV2Test, HeaderActionsFollowTheTypeAndTheInput)
{
    struct Case {
        const char *name;
        int type;
        bool showActions;
        QList<Action> actions;
    };
    const Case cases[] = {
        { "expense", Bill::Spend, true, { Action::Copy, Action::Refund, Action::Edit, Action::Delete } },
        { "income", Bill::Income, true, { Action::Copy, Action::Edit, Action::Delete } },
        { "debt receipt", Bill::DebtReceive, true, { Action::Edit, Action::Delete } },
        { "actions off", Bill::Spend, false, {} },
    };
    for (const Case &c : cases) {
        Bill b = bill(20);
        b.type = c.type;
        BillPreviewSheetV2 sheet(b, true, c.showActions);
        QList<Action> shown;
        for (const Action a : { Action::Copy, Action::Refund, Action::Edit, Action::Delete })
            if (sheet.action(a))
                shown << a;
        EXPECT_EQ(shown, c.actions) << c.name;
        // Without actions the frame shows its own close button.
        // (The kit's buttons carry no meta-object of their own: find them by type.)
        int closeButtons = 0;
        for (QWidget *w : sheet.frame()->findChildren<QWidget *>())
            closeButtons += dynamic_cast<DVSheetCloseButton *>(w) ? 1 : 0;
        EXPECT_EQ(closeButtons, c.showActions ? 0 : 1) << c.name;
    }
    // Delete is the danger button.
    BillPreviewSheetV2 sheet(bill(21));
    ASSERT_NE(sheet.action(Action::Delete), nullptr);
    EXPECT_EQ(sheet.action(Action::Delete)->look().foreground, themeColor(ColorRole::DangerTextV2));
}

TEST_F(BillPreviewSheetV2Test, CopyRefundAndRemarkActions)
{
    Bill other = bill(30);
    other.userid = QStringLiteral("someone-else");
    BillPreviewSheetV2 *sheet = openByRoute(other);
    ASSERT_NE(sheet, nullptr);
    tap(sheet->action(Action::Copy));
    EXPECT_EQ(shown.value(0), S::error_can_not_option_other_bill());
    EXPECT_EQ(sheets().size(), 1) << "a refused copy keeps the sheet";
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return sheets().isEmpty(); }));

    // Copy opens the entry page in copy mode; refund the refund page, which is not built yet.
    Bill mine = bill(31);
    mine.assetid = A;
    saveLocal(mine);
    sheet = openByRoute(mine);
    tap(sheet->action(Action::Copy));
    ASSERT_TRUE(waitFor([&] { return sheets().isEmpty() && nav->top()->name() == "SubmitBillPage"; }));
    nav->pop();
    sheet = openByRoute(mine);
    tap(sheet->action(Action::Refund));
    ASSERT_TRUE(waitFor([&] { return sheets().isEmpty(); }));
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().page, Routes::kRefundSubmit);
    EXPECT_EQ(opened.back().params.value(QStringLiteral("newRefund")).value<Bill>().id, 31);
    nav->pop();

    // A tap on the remark copies it.
    mine.remark = QStringLiteral("twenty chars exactly");
    ASSERT_EQ(mine.remark->size(), 20);
    sheet = openByRoute(mine);
    auto *remark = static_cast<BillPreviewV2RemarkRow *>(
        sheet->findChild<QWidget *>(QStringLiteral("bill_preview_v2_row_remark")));
    ASSERT_NE(remark, nullptr);
    tap(remark);
    EXPECT_EQ(QApplication::clipboard()->text(), *mine.remark);
    EXPECT_EQ(shown.last(), S::remark_has_copied());
    EXPECT_EQ(remark->accessibleName(), S::a11y_bill_remark(*mine.remark));
}

TEST_F(BillPreviewSheetV2Test, AShortRemarkSitsAtTheEndAndALongOneFillsTheWidth)
{
    BillPreviewV2RemarkRow shortRow(S::remark(), QString(20, QLatin1Char('a')));
    BillPreviewV2RemarkRow longRow(S::remark(), QString(21, QLatin1Char('a')));
    for (BillPreviewV2RemarkRow *r : { &shortRow, &longRow })
        r->resize(400, r->heightForWidth(400));
    EXPECT_FALSE(shortRow.isLong());
    EXPECT_TRUE(longRow.isLong());
    EXPECT_EQ(shortRow.remarkBox().right(), longRow.remarkBox().right()) << "both end at the right";
    EXPECT_LT(shortRow.remarkBox().width(), longRow.remarkBox().width());
    EXPECT_GT(longRow.remarkBox().width(), 400 / 2) << "the long remark takes the rest of the row";
}

TEST_F(BillPreviewSheetV2Test, DeleteEventsCloseTheSheetOnlyForItsLinkedBills)
{
    Bill expense = bill(40);
    expense.extra = BillExtra();
    expense.extra->rfds = IdAmounts();
    expense.extra->rfds->set(41, 2);
    BillPreviewSheetV2 *sheet = openByRoute(expense);
    QPointer<BillPreviewSheetV2> held = sheet;
    eventBus().sendEvent(QStringLiteral("bill.delete"));
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill(99)));
    pumpEvents(20);
    EXPECT_FALSE(held.isNull()) << "an event without a bill or for another bill keeps it";
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill(41)));
    EXPECT_TRUE(waitFor([&] { return held.isNull(); })) << "one of its refunds went";

    // The source of a shown refund was deleted.
    Bill refund = bill(42);
    refund.type = Bill::Refund;
    refund.extra = BillExtra();
    refund.extra->refundsid = 40;
    held = openByRoute(refund);
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(expense));
    EXPECT_TRUE(waitFor([&] { return held.isNull(); }));
}

TEST_F(BillPreviewSheetV2Test, LinkedBillsOpenTheirOwnSheetWithoutLinkedSections)
{
    // An expense of 10 refunded 4; both stored.
    Bill expense = bill(50);
    expense.extra = BillExtra();
    expense.extra->rfds = IdAmounts();
    expense.extra->rfds->set(51, 4);
    Bill refund = bill(51);
    refund.type = Bill::Refund;
    refund.money = 4;
    refund.extra = BillExtra();
    refund.extra->refundsid = 50;
    saveLocal(expense);
    saveLocal(refund);

    BillPreviewSheetV2 *sheet = openByRoute(expense);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content().recordsTitle, S::refund_title_records());
    auto *records = static_cast<BillLinkedSection *>(
        sheet->findChild<QWidget *>(QStringLiteral("bill_preview_bind_bills")));
    ASSERT_NE(records, nullptr);
    EXPECT_TRUE(records->isInV2Sheet());
    ASSERT_TRUE(waitFor([&] { return records->state() == BillLinkedSection::State::Done; }));
    QListView *list = records->list();
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The sheet asks for the height of its body, records included.
    pumpEvents(20);
    auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("bill_preview_v2_scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->sizeHint().height(), scroll->widget()->sizeHint().height());
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return sheets().size() == 2; }));
    BillPreviewSheetV2 *inner = sheets().last();
    EXPECT_EQ(inner->bill().id, 51);
    EXPECT_FALSE(inner->showsLinkedBills());
    EXPECT_EQ(inner->findChild<QWidget *>(QStringLiteral("bill_preview_source_bill")), nullptr);
    EXPECT_NE(inner->action(Action::Edit), nullptr);

    // Without linked bills the first sheet shows no sections either.
    BillPreviewSheetV2 plain(expense, false, true);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("bill_preview_bind_bills")), nullptr);
}

TEST_F(BillPreviewSheetV2Test, AThumbnailOfEitherSheetOpensTheImagePreviewAtItsPicture)
{
    // The app's own routes, the image preview among them.
    registerAppRoutes();
    Bill b = bill(40);
    b.images = QStringList { QStringLiteral("k1"), QString(), QStringLiteral("k3") };
    for (const bool second : { true, false }) {
        if (second)
            ASSERT_NE(openByRoute(b), nullptr);
        else
            ASSERT_NE(BillPreviewSheet::open(home, b), nullptr);
        // The row class carries no meta-object of its own: found by its name.
        BillPreviewImagesRow *row = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget *w : nav->top()->findChildren<QWidget *>())
                if (w->objectName().endsWith(QLatin1String("images")))
                    row = static_cast<BillPreviewImagesRow *>(w);
            return row != nullptr;
        }));
        row->resize(row->sizeHint().expandedTo(QSize(360, 0)));
        const QList<QRectF> thumbs = row->thumbRects();
        ASSERT_EQ(thumbs.size(), 3) << "an empty entry keeps its place";
        QTest::mouseClick(row, Qt::LeftButton, {}, thumbs[2].center().toPoint());
        ASSERT_TRUE(waitFor([&] { return topName() == Routes::kImagePreview; })) << second;
        auto *preview = nav->top()->findChild<ImagePreviewPage *>();
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->images().size(), 3);
        EXPECT_EQ(preview->currentIndex(), 2);
        EXPECT_EQ(preview->images()[2]->fileKey, QStringLiteral("k3"));
        EXPECT_EQ(
            preview->images()[2]->finalUrl, Bill::getImageUrl(QStringLiteral("k3"), BillImageSize::large));
        EXPECT_EQ(preview->images()[2]->uploadSource, QStringLiteral("bill_image"));
        nav->pop();
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    }
}

} // namespace
