/*
 * Opens the reimbursement page in a navigator over stored bills and a scripted peer, and checks
 * loading, month selection, filters, the bottom action panel, the completion form, cancellation
 * and the upgrade step. Bills are mostly stored before the page opens, since the page shows what
 * its last load found; a test that adds one later refreshes by hand. Selecting a bill brings up
 * the action panel, which holds the form, and a completed or cancelled reimbursement empties the
 * selection again. Work that finishes later is waited for, whereas effects expected at once are
 * checked without waiting.
 */
#include "core/routes/route_names.h"
#include "ui/baoxiao/bx_manage_page.h"

#include "core/baoxiao/baoxiao_upgrade.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"
#include "ui/base/dv_tappable.h"
#include "ui/batch/batch_ui_fixture.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/route.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/bottompanel/bottom_panel_wrapper.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"
#include "utils/money/dv_money_formatter.h"

#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

#include <limits>

namespace {

class BxManagePageTest : public BatchUiFixture {
protected:
    // The base fixture is set up first because the calls after it need its session and storage.
    // The upgraded flag makes the page start with its list, and account 1 is the one that
    // reimbursable() books on.
    void SetUp() override
    {
        BatchUiFixture::SetUp();
        KV::saveUserBool(QString::fromLatin1(BaoxiaoUpgrade::kUpgradedKey), true);
        BookManager::instance();
        addAccount(1, 1000);
    }

    // Returns after the first load has ended, so a test can read bills() straight away. The wait
    // is an EXPECT because ASSERT cannot be used in a function that returns a value; the page
    // comes back even when the wait failed.
    BxManagePage *open()
    {
        auto *page = new BxManagePage();
        nav->pushPage(page, Routes::kBxManage);
        EXPECT_TRUE(waitFor([&] { return page->loaded(); }));
        return page;
    }

    // Stores a reimbursable bill on account 1. The time is in seconds since the epoch and decides
    // which month card the bill falls under.
    Bill reimbursable(qint64 id, double money, qint64 time, qint64 book)
    {
        return entered(bill(id, Bill::Baoxiao, money, time, 1, book));
    }
};

// Three May bills (10, 20 and a member's 30) and one June bill of 40 are listed, but picking May
// selects two: the member's bill is shown and left out of the selection.
TEST_F(BxManagePageTest, MonthsSelectTheirOwnBillsAndOneBillUncheckedTurnsTheMonthOff)
{
    // A shared book: its list holds every member's bills (book -1 only the user's).
    const qint64 book = 7;
    const qint64 may = 1714550400; // 2024-05-01
    const qint64 june = 1717228800; // 2024-06-01
    reimbursable(1, 10, may + 100, book);
    reimbursable(2, 20, may + 200, book);
    Bill theirs = bill(3, Bill::Baoxiao, 30, may + 300, 1, book);
    theirs.userid = QStringLiteral("member");
    stored(theirs);
    reimbursable(4, 40, june + 100, book);
    BxManagePage *page = open();
    page->setBook(book);
    // Waiting for four bills proves that the member's bill is listed, so the count of two below
    // comes from the selection and not from the load.
    ASSERT_TRUE(waitFor([&] { return page->bills().size() == 4; }));
    // The list runs from newest to oldest, so the last bill is a May one.
    const QString mayKey = page->monthKeyOf(page->bills().last());

    page->toggleGroupSelect(mayKey, true);
    EXPECT_EQ(page->selection().length(), 2);
    EXPECT_TRUE(page->selectedMonths().contains(mayKey));
    ASSERT_TRUE(page->actionPanel());
    // In its rounded frame, slid up to the bottom edge of the list.
    auto *frame = qobject_cast<BottomPanelWrapper *>(page->actionPanel()->parentWidget());
    ASSERT_NE(frame, nullptr);
    // Both rectangles are in the parent's coordinates, so equal bottoms mean that the slide has
    // ended.
    ASSERT_TRUE(
        waitFor([&] { return frame->geometry().bottom() == frame->parentWidget()->rect().bottom(); }));
    EXPECT_TRUE(frame->isVisible());

    // Taking one of the two May bills off leaves one selected, and a month counts as selected just
    // while all its selectable bills are.
    page->toggleBillSelect(page->bills().last());
    EXPECT_FALSE(page->selectedMonths().contains(mayKey));
    EXPECT_EQ(page->selection().length(), 1);

    // Switching the group off clears the remaining bill although the month itself was no longer
    // marked. The panel goes once nothing is selected.
    page->toggleGroupSelect(mayKey, false);
    EXPECT_EQ(page->selection().length(), 0);
    EXPECT_TRUE(waitFor([&] { return !page->actionPanel(); }));
}

// Covers the ways to act on a month card: Space and the check box change the selection, Return
// folds the card.
TEST_F(BxManagePageTest, AMonthIsPickedByKeysOrItsCheckBoxAndFoldedElsewhere)
{
    const qint64 book = SessionContext::instance().currentBookId();
    reimbursable(1, 10, 1714550400 + 100, book);
    reimbursable(2, 20, 1714550400 + 200, book);
    BxManagePage *page = open();
    ASSERT_TRUE(waitFor([&] { return page->bills().size() == 2; }));
    QListView *list = page->listView();
    // Row 0 is the search field's place; the month card follows.
    int monthRow = -1;
    // Stops at the first group row. The row is looked up by role, so the test does not depend on
    // how many rows come before the card.
    for (int r = 0; r < list->model()->rowCount() && monthRow < 0; ++r)
        if (list->model()->data(list->model()->index(r, 0), BillListModel::IsGroupRole).toBool())
            monthRow = r;
    ASSERT_GE(monthRow, 0);
    const QModelIndex month = list->model()->index(monthRow, 0);
    const QString key = page->monthKeyOf(page->bills().first());

    list->setFocus();
    list->setCurrentIndex(month);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(page->selectedMonths().contains(key));
    EXPECT_EQ(page->selection().length(), 2);

    // The check box at the card's start takes the month back off.
    const QRect card = list->visualRect(month);
    // The click goes to the viewport because visualRect() is in viewport coordinates. The point 20
    // pixels in from the card's left and bottom edges has to lie on the check box; a changed card
    // layout moves the target.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 20, card.bottom() - 20));
    EXPECT_FALSE(page->selectedMonths().contains(key));
    EXPECT_TRUE(waitFor([&] { return page->selection().length() == 0; }));

    // Enter, like a tap elsewhere on the card, folds the month.
    const int rows = list->model()->rowCount();
    // The index is fetched anew, since a plain QModelIndex may not be kept across changes of the
    // model.
    list->setCurrentIndex(list->model()->index(monthRow, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return list->model()->rowCount() < rows; }));
    EXPECT_TRUE(page->selectedMonths().isEmpty()) << "folding picks nothing";
}

// The wording of the hint follows the filter: the page opens on unreimbursed bills, and OnlyHas
// turns the hint to reimbursed ones.
TEST_F(BxManagePageTest, AFilterChangeEmptiesTheSelectionAndAnEmptyListSaysWhy)
{
    BxManagePage *page = open();
    EXPECT_EQ(page->emptyHint()->text(), QStringLiteral("No unreimbursed bills"));
    reimbursable(1, 10, 1714550400, SessionContext::instance().currentBookId());
    // The bill was stored after the page had loaded, so it appears through this refresh.
    awaitTask(page->refresh());
    page->toggleBillSelect(page->bills().first());
    ASSERT_EQ(page->selection().length(), 1);
    page->onFilterTypeChanged(BXFilterType::OnlyHas);
    // Checked without a wait: the selection must be empty as soon as the filter changes, before
    // the new list arrives. Otherwise an action could still reach bills that are no longer shown.
    EXPECT_EQ(page->selection().length(), 0);
    ASSERT_TRUE(waitFor([&] { return page->bills().isEmpty(); }));
    EXPECT_EQ(page->emptyHint()->text(), QStringLiteral("No reimbursed bills"));
}

TEST_F(BxManagePageTest, TheLatestLoadWins)
{
    const qint64 book = SessionContext::instance().currentBookId();
    reimbursable(1, 10, 1714550400, book);
    BxManagePage *page = open();
    // Two loads in flight: the earlier one (another book) must not show.
    page->setBook(987);
    // Book 987 has no bills, so if its answer were applied last the list would end up empty
    // instead of holding one bill.
    page->setBook(book);
    EXPECT_TRUE(waitFor([&] { return page->bills().size() == 1; }));
    // Gives a late answer time to arrive; the size must still be 1 afterwards.
    pumpEvents(50);
    EXPECT_EQ(page->bills().size(), 1);
}

// Follows one completion from the amount limits through the confirmation to the request, with a
// double tap on the way.
TEST_F(BxManagePageTest, TheInlineFormCompletesOnceWhileASecondTapIsIgnored)
{
    addAccount(2, 0);
    reimbursable(1, 30, 1714550400, SessionContext::instance().currentBookId());
    int calls = 0;
    peer->addOperation("baoxiao/baoxiao", [&](const PeerRequest &, const QString &) {
        ++calls;
        return apiOk(Json { { "bills", Json::array() } });
    });
    BxManagePage *page = open();
    page->toggleBillSelect(page->bills().first());
    ASSERT_TRUE(page->actionPanel());
    BoxiaoFinishSheet *form = page->actionPanel()->finishForm();
    ASSERT_TRUE(form);
    // The form starts with the total of the selection, here the single bill of 30.
    EXPECT_DOUBLE_EQ(form->finalMoney(), 30);
    // The limit lies between the values tried: 9999999999 is accepted and 10000000000 is refused.
    // The return value tells whether the amount was taken.
    EXPECT_FALSE(form->setCustomAmount(10000000000.0));
    EXPECT_TRUE(form->setCustomAmount(DVMoneyFormatter::kMaxAmount))
        << "the one maximum of every money field";
    EXPECT_FALSE(form->setCustomAmount(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(form->setCustomAmount(9999999999.0));
    // The last accepted amount is the one sent, so the request below carries 25 and not 30.
    EXPECT_TRUE(form->setCustomAmount(25));

    // Both taps reach the form before the first confirmation is answered.
    form->doneButton()->click();
    form->doneButton()->click();
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("baoxiao_confirm"); }));
    // Confirm the one dialog that opened.
    auto *dialog = static_cast<DVDialogV2 *>(nav->top()->content());
    ASSERT_TRUE(dialog->confirmButton());
    dialog->confirmButton()->click();
    // The emptied selection shows that the page has handled the answer, not merely that the
    // request went out.
    EXPECT_TRUE(waitFor([&] { return calls == 1 && page->selection().length() == 0; }));
    // A second request would arrive during this pause, which is why the count is checked again
    // after it.
    pumpEvents(50);
    EXPECT_EQ(calls, 1);
    // The field maps the bill's id to its reimbursed money: bill 1, worth 30, is settled with 25.
    EXPECT_EQ(parseJsonOrDiscarded(last("baoxiao/baoxiao").formField(QStringLiteral("v"))),
        Json::parse(R"({"1":{"money":25.0}})"));
}

// The running cancellation itself must block a repeat, so onCancel() is called twice directly,
// without a dialog in between.
TEST_F(BxManagePageTest, ACancellationCannotBeConfirmedAgainWhileItRuns)
{
    Bill reimbursed = bill(1, Bill::Baoxiao, 30, 1714550400, 1, SessionContext::instance().currentBookId());
    BillExtra x;
    x.bxs = IdAmounts();
    // An entry of 30 in bxs covers the whole bill of 30, which makes it a reimbursed one.
    x.bxs->set(77, 30);
    reimbursed.extra = x;
    entered(reimbursed);
    int calls = 0;
    peer->addOperation("baoxiao/cancelbaoxiao", [&](const PeerRequest &, const QString &) {
        ++calls;
        return apiOk(Json { { "list", Json::array({ 1 }) } });
    });
    // The delayed answer keeps the first cancellation in flight while the second is tried; with an
    // instant reply the overlap might not happen.
    server.setFault("/baoxiao/cancelbaoxiao", PeerFault::Delay, 1, 300);
    BxManagePage *page = open();
    // The page opens on unreimbursed bills, where this one would not be listed.
    page->onFilterTypeChanged(BXFilterType::All);
    ASSERT_TRUE(waitFor([&] { return page->loaded() && !page->bills().isEmpty(); }));
    page->toggleBillSelect(page->bills().first());
    auto first = page->onCancel();
    auto second = page->onCancel(); // a second confirmation while the first is on its way
    // The refused call is awaited first and gives false, while the first still succeeds. The peer
    // must have counted a single request.
    EXPECT_FALSE(awaitTask(std::move(second)));
    EXPECT_TRUE(awaitTask(std::move(first)));
    pumpEvents(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page->selection().length(), 0);
}

// Walks through the optional parts of the form and ends with a completion whose request fields are
// read back.
TEST_F(BxManagePageTest, TheFormCarriesTagsAndImagesAndExplainsTheAmountRules)
{
    // Set before the page opens, because the test counts on the form having a tags row.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    reimbursable(1, 30, 1714550400, SessionContext::instance().currentBookId());
    peer->addOperation("baoxiao/baoxiao", [&](const PeerRequest &, const QString &) {
        return apiOk(Json { { "bills", Json::array() } });
    });
    BxManagePage *page = open();
    page->toggleBillSelect(page->bills().first());
    ASSERT_TRUE(page->actionPanel());
    BoxiaoFinishSheet *form = page->actionPanel()->finishForm();
    ASSERT_TRUE(form);

    // The help icon of the amount opens the three rules.
    auto *help = form->findChild<QWidget *>(QStringLiteral("baoxiao_money_help"));
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("baoxiao_money_rules"); }));
    EXPECT_EQ(static_cast<TileTipsListSheet *>(nav->top()->content())->items().size(), 3);
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kBxManage; }));

    // The images row opens and closes the panel.
    ASSERT_NE(form->imagesRow(), nullptr);
    // isVisibleTo(form) asks whether the panel would show together with the form, so the state of
    // the widgets further up does not matter.
    EXPECT_FALSE(form->imagePanel()->isVisibleTo(form));
    // Taken while the image panel is closed, as the measure for the growth checked below.
    const int closedHeight = page->actionPanel()->height();
    QTest::mouseClick(form->imagesRow(), Qt::LeftButton);
    EXPECT_TRUE(form->imagePanel()->isVisibleTo(form));
    // The page's bottom panel makes room for the open image panel.
    EXPECT_TRUE(waitFor([&] { return page->actionPanel()->height() > closedHeight; }));
    EXPECT_GT(form->imagePanel()->height(), 0);
    form->toggleImagePanel();
    EXPECT_FALSE(form->imagePanel()->isVisibleTo(form));

    // The chosen tags go with the completion; no images go as null.
    ASSERT_NE(form->tagsRow(), nullptr);
    Tag trip;
    trip.id = QStringLiteral("t1");
    trip.name = QStringLiteral("Trip");
    form->tagsRow()->setTags({ trip });
    // The completion is called directly, which leaves out the confirmation dialog. The tags travel
    // as a JSON array of ids, so "Trip" is sent as "t1".
    ASSERT_TRUE(awaitTask(form->doBaoXiao()));
    EXPECT_EQ(last("baoxiao/baoxiao").formField(QStringLiteral("tags")), QStringLiteral("[\"t1\"]"));
    EXPECT_EQ(last("baoxiao/baoxiao").formField(QStringLiteral("images")), QStringLiteral("null"));
}

// Currency values describe one amount for one account, so a change of either must discard them.
TEST_F(BxManagePageTest, TheFormDropsCurrencyValuesWhenTheAmountOrTheAccountChanges)
{
    reimbursable(1, 30, 1714550400, SessionContext::instance().currentBookId());
    BxManagePage *page = open();
    page->toggleBillSelect(page->bills().first());
    BoxiaoFinishSheet *form = page->actionPanel()->finishForm();
    ASSERT_TRUE(form);
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("CNY");
    v.srcValue = 30;
    v.targetSymbol = QStringLiteral("USD");
    v.targetValue = 4;
    form->setCurrencyValues(v);
    // The source value becomes the custom amount: 30 CNY and not the 4 USD of the target side. The
    // fallback of -1 makes a missing amount fail the check.
    EXPECT_DOUBLE_EQ(form->customAmount().value_or(-1), 30);
    form->setCustomAmount(20);
    EXPECT_FALSE(form->currencyValues());
    // Set again because the change to 20 dropped them; without this the account check would pass
    // for the wrong reason.
    form->setCurrencyValues(v);
    Asset other(uid);
    other.assetId = 9;
    form->setTargetAccount(other);
    EXPECT_FALSE(form->currencyValues());
}

// The peer first answers 0, which must leave the page and the stored flag as they were, and then
// 1, which must switch both.
TEST_F(BxManagePageTest, AFailedUpgradeEndsTheSpinnerAndASuccessShowsTheList)
{
    // Takes back the flag from SetUp. This has to happen before the page is built for it to
    // contain the upgrade step.
    KV::saveUserBool(QString::fromLatin1(BaoxiaoUpgrade::kUpgradedKey), false);
    int answer = 0;
    // The handler captures the answer by reference, so changing the variable later changes the
    // reply without a new handler.
    peer->addOperation("baoxiao/upgradev2", [&](const PeerRequest &, const QString &) {
        return apiOk(Json { { "v", answer } });
    });
    // open() is not used here, since it waits for a loaded list and that comes after the upgrade.
    auto *page = new BxManagePage();
    nav->pushPage(page, Routes::kBxManage);
    auto *before = page->findChild<BxManagePageBeforeUpgrade *>();
    ASSERT_TRUE(before);
    ASSERT_FALSE(page->upgraded());
    awaitTask(before->startUpgrade());
    EXPECT_FALSE(before->upgrading());
    EXPECT_FALSE(page->upgraded());
    EXPECT_FALSE(BaoxiaoUpgrade::isUpgraded());

    answer = 1;
    awaitTask(before->startUpgrade());
    EXPECT_TRUE(page->upgraded());
    EXPECT_TRUE(BaoxiaoUpgrade::isUpgraded());
    EXPECT_TRUE(waitFor([&] { return page->loaded(); }));
}

} // namespace
