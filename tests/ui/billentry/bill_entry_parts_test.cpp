/*
 * Drives the category grid, the transfer page, the fee, coupon and reimbursement chips and the
 * keypad panel through simulated mouse and key input, then checks what they show and what their
 * callbacks receive. The widgets are parented to the fixture's host widget. Grid tests seed book 5
 * first, show a page that loads it asynchronously, and then compare the model's cells with the
 * choice held in the notifier. The chip test uses a real presenter with a recording view, so that
 * a click passes through the widget callback into the presenter and back to the chips.
 */
#include "../category/category_host_fixture.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/kv/kv_keys.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/calculate_panel.h"
#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/chips/add_bill_choice_chip.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/transfer/transfer_asset_card.h"
#include "ui/billentry/transfer/transfer_page.h"
#include "ui/theme/theme_state.h"
#include "utils/money/dv_money_formatter.h"

#include <QTest>

namespace {

// Keeps only the latest text the presenter pushes to the keypad; the other view calls are ignored.
// This lets a test see which value is being edited after a chip is switched.
class KeypadView : public SubmitBillView {
public:
    void toast(const QString &) override { }
    void toastError(const QString &) override { }
    void setKeypadText(const QString &text) override { keypad = text; }
    void openCurrencyConversion(const std::optional<QString> &) override { }
    void announce(const QString &) override { }
    void refresh() override { }
    void closePage() override { }
    QString keypad;
};

class BillEntryPartsTest : public CategoryHostFixture {
protected:
    void SetUp() override
    {
        CategoryHostFixture::SetUp();
        DVMoneyFormatter::initFromNative();
    }

    // Builds a row for book 5; a parent of -1 makes the category a root.
    Json cat(qint64 id, qint64 parent, const char *name) const
    {
        return categoryRow(uid, id, 5, parent, name);
    }
    // Book 5: Food (1) with Breakfast (2) and Lunch (3), then Traffic (4).
    void seedBook5() { CategoryHostFixture::seedBook5({ "Food", "Breakfast", "Lunch", "Traffic" }); }

    // Builds a grid for type 0 in book 5 and pumps events until its first load ends, for at most 2
    // seconds. With initId left at -1 the grid picks the first root itself. The callback records
    // -1 when it is given no category, so "none" can be compared like an id.
    ChooseCategoryPage *showGrid(qint64 initId = -1)
    {
        auto *page = new ChooseCategoryPage(
            0, initId,
            [this](const std::optional<Category> &c) { reported << (c ? c->id.value_or(-1) : -1); },
            &notifier, 5, host.get());
        page->setGeometry(host->rect());
        page->show();
        pumpUntil([&] { return !page->loading(); }, 2000);
        // Turns a timeout of the wait above into a test failure; the page is still returned, so
        // the test goes on.
        EXPECT_FALSE(page->loading());
        return page;
    }
    // The categories of the grid's cells, 0 for a blank one.
    static QList<qint64> cells(ChooseCategoryPage *page)
    {
        QList<qint64> out;
        ChooseCategoryGridModel *m = page->gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r).data(ChooseCategoryGridModel::CategoryIdRole).toLongLong();
        return out;
    }
    // Clicks the centre of the category's cell, in viewport coordinates. A missing category fails
    // the ASSERT, which leaves only this helper and not the calling test.
    static void click(ChooseCategoryPage *page, qint64 id)
    {
        ChooseCategoryGridView *v = page->gridView();
        const int row = page->gridModel()->indexOfCategory(id);
        ASSERT_GE(row, 0);
        QTest::mouseClick(
            v->viewport(), Qt::LeftButton, {}, v->visualRect(page->gridModel()->index(row)).center());
    }
    // Reads the choice for book 5 and type 0, the same pair showGrid gives the page; -1 means
    // nothing is chosen.
    qint64 chosen() const
    {
        const auto c = notifier.get(5, 0);
        return c ? c->id.value_or(-1) : -1;
    }

    // Shared with the page: the page stores its choice here and chosen() reads it back,
    // independently of the callback that fills reported.
    ChooseCategoryNotifier notifier;
    QList<qint64> reported;
};

TEST_F(BillEntryPartsTest, GridChoosesByClicksAndKeysWithTheChildPanel)
{
    seedBook5();
    ChooseCategoryPage *page = showGrid();
    // First root chosen with its panel open: the root row is padded, children on a row of their own.
    EXPECT_EQ(cells(page), (QList<qint64> { 1, 4, 0, 0, 0, 2, 3, 0, 0, 0 }));
    // The seeded grid is five cells wide, so the two roots take three blanks and the children 2
    // and 3 start at index 5.
    EXPECT_EQ(chosen(), 1);
    ChooseCategoryGridModel *m = page->gridModel();
    EXPECT_EQ(m->index(0).data(ChooseCategoryGridModel::IdentifierRole).toString(),
        QStringLiteral("category_expense_default"));
    EXPECT_EQ(m->index(1).data(ChooseCategoryGridModel::IdentifierRole).toString(),
        QStringLiteral("category_item_4"));

    click(page, 3);
    EXPECT_EQ(chosen(), 3);
    // The root's cell takes on the chosen child's name, while the cell itself still stands for
    // category 1.
    EXPECT_EQ(m->index(0).data(Qt::DisplayRole).toString(), QStringLiteral("Food-Lunch"));
    click(page, 4); // a root without children closes the panel
    EXPECT_EQ(cells(page), (QList<qint64> { 1, 4 }));
    EXPECT_EQ(chosen(), 4);

    ChooseCategoryGridView *v = page->gridView();
    v->setFocus();
    v->setCurrentIndex(m->index(1));
    // Left moves from Traffic at index 1 to Food at index 0, and Return then chooses Food and
    // opens its panel again.
    QTest::keyClick(v, Qt::Key_Left);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(chosen(), 1);
    // Indexes 5 and 6 are the first two cells of the second row, where the panel's children sit.
    EXPECT_EQ(cells(page).mid(5, 2), (QList<qint64> { 2, 3 }));
    // Down from the open root goes into the panel.
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(chosen(), 2);
    EXPECT_EQ(reported.last(), 2);
    // Enter on the open root closes it and chooses the root.
    v->setCurrentIndex(m->index(0));
    QTest::keyClick(v, Qt::Key_Enter);
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(cells(page), (QList<qint64> { 1, 4 }));
}

TEST_F(BillEntryPartsTest, GridReloadsOnEventsAndDropsADeletedChoice)
{
    seedBook5();
    ChooseCategoryPage *page = showGrid(3);
    EXPECT_EQ(chosen(), 3);
    EXPECT_EQ(cells(page), (QList<qint64> { 1, 4 })) << "no panel for an edited bill's child";

    // The other type: nothing happens.
    putRow(QStringLiteral("category"), cat(5, -1, "Gifts"));
    // The new row is already stored, so a reload would show it. The payload 1 differs from the
    // page's type 0, and the short pump gives an unwanted reload time to appear before the size is
    // checked.
    eventBus().sendEvent(QStringLiteral("category.update"), 1);
    pumpEvents(50);
    EXPECT_EQ(cells(page).size(), 2);
    eventBus().sendEvent(QStringLiteral("category.update"), 0);
    pumpUntil([&] { return cells(page).size() >= 3; }, 1000);
    // The new root is added at the end, and the reload keeps child 3 chosen.
    EXPECT_EQ(cells(page), (QList<qint64> { 1, 4, 5 }));
    EXPECT_EQ(chosen(), 3);

    // The chosen child deleted elsewhere: the choice is gone, the callback hears none.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DELETE FROM category WHERE id=3")); }));
    // Sent only after the awaited DELETE has finished, so the reload can no longer find category
    // 3.
    eventBus().sendEvent(QStringLiteral("category.delete"), QVariantList { 3, 0 });
    pumpUntil([&] { return chosen() == -1; }, 1000);
    EXPECT_EQ(chosen(), -1);
    EXPECT_EQ(reported.last(), -1);
}

// An empty grid asks the server for the book's categories, but only with a
// user signed in: signed out (trying the app out) the server can only refuse,
// and its "Please log in first" would come up on every entry page opened.
TEST_F(BillEntryPartsTest, AnEmptyGridDownloadsOnlyForASignedInUser)
{
    const QString user = uid;
    for (const bool signedIn : { true, false }) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn)
            holdAccount(user, heldToken());
        else
            signOutLocally();
        auto *page = showGrid();
        // Counting starts after showGrid's own load, so only the explicit reload below can raise
        // it.
        int downloads = 0;
        // The first loader always yields an empty list, which is the condition for a download; the
        // second counts the calls and returns no result.
        page->setLoaderForTest(
            [](qint64, int) -> QCoro::Task<QList<Category>> { co_return QList<Category> {}; },
            [&downloads](qint64, int) -> QCoro::Task<std::optional<QList<Category>>> {
                ++downloads;
                co_return std::nullopt;
            });
        awaitTask(page->reload());
        EXPECT_EQ(downloads, signedIn ? 1 : 0);
        // The page's loader holds a reference to this iteration's counter, so the page goes before
        // the counter does.
        delete page;
    }
}

TEST_F(BillEntryPartsTest, TransferPageChoosesSwapsFillsAndMarksARepayment)
{
    // The one-time repayment tips were seen already.
    KV::saveSysBool(QString::fromLatin1(TransferState::kTipsShownKey), true);
    auto presenter = std::make_unique<SubmitBillPresenter>(SubmitBillArgs {}, nullptr);
    QList<bool> reports;
    QList<double> fills;
    auto *page = new TransferPage(
        presenter.get(), std::nullopt, std::nullopt, std::nullopt, [&](bool on) { reports << on; },
        [&](double v) { fills << v; }, host.get());
    page->setGeometry(host->rect());
    page->show();
    QList<bool> asked;
    // True asks for the out account and false for the in account, as the two card clicks below
    // show.
    page->setChooseAsset([&](bool isOut) { asked << isOut; });

    auto account = [this](qint64 id, int type, double money) {
        Asset a(uid);
        a.assetId = id;
        a.type = type;
        a.name = QStringLiteral("acct%1").arg(id);
        a.money = money;
        return a;
    };
    QTest::mouseClick(page->outCard(), Qt::LeftButton);
    QTest::mouseClick(page->inCard(), Qt::LeftButton);
    EXPECT_EQ(asked, (QList<bool> { true, false }));
    EXPECT_FALSE(page->fillAllButton()->isVisible()) << "nothing to fill without an out account";

    // Out is a common account and in is a credit one, which makes the transfer a repayment: the
    // row appears already checked and true is reported.
    page->state().setAsset(account(1, Asset::typeCommon, -12.5), true);
    page->state().setAsset(account(2, Asset::typeCredit, -500), false);
    EXPECT_TRUE(page->huanKuanRow()->isVisible());
    EXPECT_TRUE(page->huanKuanRow()->isChecked());
    EXPECT_EQ(reports.last(), true);

    ASSERT_TRUE(page->fillAllButton()->isVisible());
    QTest::mouseClick(page->fillAllButton(), Qt::LeftButton);
    // The out account's balance is handed over with its sign, so -12.5 stays negative.
    EXPECT_EQ(fills, QList<double> { -12.5 });

    QTest::mouseClick(page->huanKuanRow(), Qt::LeftButton, {}, QPoint(4, page->huanKuanRow()->height() / 2));
    EXPECT_EQ(reports.last(), false);

    QTest::mouseClick(page->swapButton(), Qt::LeftButton);
    // After the swap the credit account pays out to the common one, which is no repayment, so the
    // row hides.
    EXPECT_EQ(page->outCard()->asset()->assetId, 2);
    EXPECT_EQ(page->inCard()->asset()->assetId, 1);
    EXPECT_FALSE(page->huanKuanRow()->isVisible());
    EXPECT_EQ(reports.last(), false);
}

TEST_F(BillEntryPartsTest, FeeAndCouponChipsSwitchWhatTheKeypadEdits)
{
    KeypadView view;
    SubmitBillArgs args;
    args.initType = Bill::Transfer;
    // Set before the presenter is built and initialised.
    UserApiConfigs::updateUserSwitch(QStringLiteral("couponon"), 1);
    SubmitBillPresenter presenter(args, &view);
    awaitTask(presenter.init());
    presenter.onBillTypeChanged(Bill::Transfer);
    ASSERT_TRUE(presenter.feeChipShown());

    FeeChipWidget *fee = nullptr;
    CouponChipWidget *coupon = nullptr;
    // The chips take their state from here rather than from the presenter, so each switch must
    // refresh both. Both pointers must be set before it runs, which holds because only clicks call
    // it.
    const auto sync = [&] {
        fee->setState(presenter.feeOpen(), presenter.feeText());
        coupon->setState(presenter.couponOpen(), presenter.couponText());
    };
    fee = new FeeChipWidget(
        0,
        [&] {
            presenter.switchFee();
            sync();
        },
        host.get());
    coupon = new CouponChipWidget(
        0,
        [&] {
            presenter.switchCoupon();
            sync();
        },
        host.get());
    int tips = 0;
    coupon->setShowTips([&] { ++tips; });
    fee->show();
    coupon->show();

    presenter.onKeypadValueChanged(100, QStringLiteral("100"));
    QTest::mouseClick(fee, Qt::LeftButton);
    EXPECT_TRUE(fee->isOpen());
    EXPECT_EQ(fee->text(), S::fee());
    // With the fee open, typing 2 changes the fee only; the amount stays 100 and the coupon 0.
    presenter.onKeypadValueChanged(2, QStringLiteral("2"));
    EXPECT_EQ(presenter.feeText(), QStringLiteral("2"));
    EXPECT_EQ(presenter.couponText(), QStringLiteral("0"));
    EXPECT_EQ(presenter.moneyText(), QStringLiteral("100"));

    // The coupon opens and closes the fee input; its tips show once for the user.
    QTest::mouseClick(coupon, Qt::LeftButton);
    EXPECT_TRUE(coupon->isOpen());
    EXPECT_FALSE(fee->isOpen());
    // Once closed, the fee chip shows its value in its label, and the keypad is loaded with the
    // coupon's own 0.
    EXPECT_EQ(fee->text(), S::fee() + QStringLiteral("(2.00)"));
    EXPECT_EQ(view.keypad, QStringLiteral("0"));
    QTest::mouseClick(coupon, Qt::LeftButton);
    EXPECT_FALSE(coupon->isOpen());
    // Closing the coupon returns the keypad to the bill amount entered at the start.
    EXPECT_EQ(view.keypad, QStringLiteral("100"));
    EXPECT_EQ(tips, 1);
}

// The English "Record Another" is the longest label; on a narrow window its
// key is about a quarter of 500 pixels and the label must not be cut.
TEST_F(BillEntryPartsTest, EveryKeypadLabelFitsItsKeyOnANarrowWindow)
{
    TextStateGuard texts;
    for (const int width : { 484, 360 }) {
        CalculatePanel panel({}, true, 0, host.get());
        panel.setFixedWidth(width);
        panel.show();
        // Lets the layout settle, since the key widths read below decide both the font and the
        // limit.
        QCoreApplication::processEvents();
        for (int i = 0; i < CalculatePanelState::kKeyCount; ++i) {
            QWidget *key = panel.key(i);
            ASSERT_NE(key, nullptr);
            const QString label = CalculatePanel::labelOf(i);
            const QFont f = CalculatePanel::keyFont(panel.font(), i, label, key->width());
            // Requires 8 pixels to spare: a key 121 pixels wide, a quarter of 484, allows a label
            // of at most 113.
            EXPECT_LE(QFontMetrics(f).horizontalAdvance(label), key->width() - 8)
                << width << " " << label.toStdString();
        }
    }
    EXPECT_EQ(CalculatePanel::labelOf(CalculatePanelState::KeyAgain), QStringLiteral("Record Another"));
}

TEST_F(BillEntryPartsTest, ReimbursementChipSetsTheBillType)
{
    QList<int> types;
    SubmitBaoXaioWidget chip(
        0, [&](int t) { types << t; }, true, host.get());
    chip.show();
    chip.setBillType(Bill::Spend);
    QTest::mouseClick(chip.chip(), Qt::LeftButton);
    QTest::mouseClick(chip.chip(), Qt::LeftButton);
    // The chip flips its own state between clicks: the first turns Spend into Baoxiao and the
    // second turns it back, without another setBillType call.
    EXPECT_EQ(types, (QList<int> { Bill::Baoxiao, Bill::Spend }));
    chip.setBillType(Bill::Income);
    EXPECT_FALSE(chip.isVisible());

    // With the third argument false no inner chip is created, so the empty callback has no click
    // to answer.
    SubmitBaoXaioWidget off(0, {}, false, host.get());
    EXPECT_EQ(off.chip(), nullptr);
}

} // namespace
