#include "ui/billentry/submit_bill_page.h"

#include "account/account_manager.h"
#include "common/time/local_date.h"
#include "core/core/bill/bill_entry_fixture.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/bill_date_text.h"
#include "ui/billentry/bill_entry_routes.h"
#include "ui/billentry/calculate_panel.h"
#include "ui/billentry/category/category_option_sheet.h"
#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/category_grids_loaded.h"
#include "ui/billentry/chips/add_bill_action_chip.h"
#include "ui/billentry/chips/add_bill_choice_chip.h"
#include "ui/billentry/chips/currency_chip_widget.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/remark_input.h"
#include "ui/billentry/submit_bill_asset_widget.h"
#include "ui/billentry/submit_bill_book_widget.h"
#include "ui/billentry/submit_bill_tab_widget.h"
#include "ui/billentry/submit_remark_and_money_widget.h"
#include "ui/billentry/transfer/transfer_asset_card.h"
#include "ui/billentry/transfer/transfer_page.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

// The entry page in a window with a navigator, over the bill entry
// fixture's database and accounts; the account sheet is replaced by a
// choice the test sets.
class SubmitBillPageTest : public BillEntryFixture {
public:
    void SetUp() override
    {
        BillEntryFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        UserApiConfigs::updateUserSwitch(QStringLiteral("baoxiaoon"), 1);
        // The reimbursement chip asks the account holder, which the session fixture leaves empty.
        Json user = Json::object();
        user["id"] = uid.toStdString();
        AccountManager::instance().onPreLogin(user, heldToken());
        // Two roots per category type; the grid starts on the first.
        SubmitBillPage::setCategoryLoaderForTest([](qint64 book, int type) -> QCoro::Task<QList<Category>> {
            QList<Category> list;
            for (const qint64 id : type == 0 ? QList<qint64> { kSpendCate, kOtherSpend }
                                             : QList<qint64> { kIncomeCate, kOtherIncome })
                list << category(id, type, book);
            co_return list;
        });
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(0, 0, 900, 700));
        nav->pushPage(new QWidget(), "/");
        host->show();
        QApplication::setActiveWindow(host.get());
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        SubmitBillPage::setCategoryLoaderForTest({});
        AccountManager::resetForTest();
        NamedRoutes::resetForTest();
        host.reset();
        pumpEvents(5);
        BillEntryFixture::TearDown();
    }

    // A bill of 5 in the spending category on 2 January 2026, to open for editing.
    Bill billOf5(qint64 id, int type) const
    {
        Bill bill;
        bill.userid = uid;
        bill.type = type;
        bill.money = 5;
        bill.time = localSeconds(2026, 1, 2, 10, 0);
        bill.id = id;
        bill.cateid = kSpendCate;
        return bill;
    }
    SubmitBillPage *openPage(SubmitBillArgs args = {})
    {
        args.onSuccess = [this](const Bill &b) { lastSaved = b; };
        auto *page = new SubmitBillPage(std::move(args));
        page->setAssetPicker(
            [this](QWidget *, int, qint64) -> QCoro::Task<std::optional<std::optional<Asset>>> {
                ++picks;
                co_return pickAccount;
            });
        nav->pushPage(page, Routes::kSubmitBill);
        awaitTask(page->start());
        pumpUntil([&] { return !(!shownCategoryGridsLoaded(page)); }, 3000);
        page->setFocus();
        return page;
    }
    static constexpr qint64 kOtherSpend = 9;
    static constexpr qint64 kOtherIncome = 10;

    static ChooseCategoryPage *grid(SubmitBillPage *page, int tab)
    {
        return qobject_cast<ChooseCategoryPage *>(page->tabPage(tab));
    }
    // The second root of the tab's grid, by an arrow and Enter or by a click.
    void chooseSecondCategory(SubmitBillPage *page, int tab, bool byKeys)
    {
        ChooseCategoryPage *g = grid(page, tab);
        ASSERT_NE(g, nullptr);
        pumpUntil([&] { return !(g->loading()); }, 3000);
        ASSERT_FALSE(g->loading());
        if (byKeys) {
            page->setFocus();
            press(page, Qt::Key_Right);
            press(page, Qt::Key_Return);
            return;
        }
        const qint64 id = tab == 1 ? kOtherIncome : kOtherSpend;
        const int at = g->gridModel()->indexOfCategory(id);
        ASSERT_GE(at, 0);
        const QRect cell = g->gridView()->visualRect(g->gridModel()->index(at));
        QTest::mouseClick(g->gridView()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Keys go where the window's focus is, as a user's would.
    static void press(
        SubmitBillPage *page, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || !page->isAncestorOf(target))
            target = page;
        QTest::keyClick(target, Qt::Key(key), mods);
        (void)text;
    }
    static void typeKeys(SubmitBillPage *page, const QString &keys)
    {
        for (const QChar c : keys) {
            QWidget *target = QApplication::focusWidget();
            if (!target || !page->isAncestorOf(target))
                target = page;
            QTest::keyClicks(target, QString(c));
        }
    }
    void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void clickKeys(SubmitBillPage *page, const QString &keys)
    {
        for (const QChar c : keys) {
            QString id;
            if (c.isDigit())
                id = QStringLiteral("amount_key_") + c;
            else if (c == QLatin1Char('+'))
                id = QStringLiteral("amount_key_add");
            else if (c == QLatin1Char('-'))
                id = QStringLiteral("amount_key_subtract");
            else if (c == QLatin1Char('.'))
                id = QStringLiteral("amount_key_dot");
            click(page->findChild<DVTappable *>(id));
        }
    }
    // The page closes itself after a save, so it may be gone.
    bool waitSaved(SubmitBillPage *page)
    {
        QPointer<SubmitBillPage> held = page;
        pumpUntil([&] { return !(((held && held->presenter()->saving()) || !lastSaved)); }, 8000);
        return lastSaved.has_value();
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QStringList shown;
    std::optional<Asset> pickAccount;
    int picks = 0;
};

TEST_F(SubmitBillPageTest, EachBillTypeIsEnteredByKeysAndByClicksAndMovesTheBalances)
{
    struct Case {
        const char *name;
        int tab;
        // Chooses the accounts; the transfer cards are the sub-page's own.
        std::function<void(SubmitBillPageTest &, SubmitBillPage *, bool byKeys)> accounts;
        const char *amount;
        int type;
        std::optional<qint64> cateId;
        double money;
        std::map<qint64, double> delta;
    };
    auto chip = [](qint64 id) {
        return [id](SubmitBillPageTest &f, SubmitBillPage *page, bool byKeys) {
            f.pickAccount = f.accountRecord(id);
            AddBillActionChip *c = page->findChild<AddBillActionChip *>(QStringLiteral("account_picker"));
            ASSERT_NE(c, nullptr);
            if (byKeys) {
                c->setFocus();
                QTest::keyClick(c, Qt::Key_Space);
            } else {
                f.click(c);
            }
            EXPECT_EQ(f.picks, 1);
        };
    };
    auto cards = [](bool repay, qint64 from, qint64 to) {
        return [=](SubmitBillPageTest &f, SubmitBillPage *page, bool byKeys) {
            TransferPage *t = page->transferPage();
            ASSERT_NE(t, nullptr);
            t->setChooseAsset([&f, t, from, to](bool isOut) {
                t->state().setAsset(f.accountRecord(isOut ? from : to), isOut);
            });
            for (QAbstractButton *card : { static_cast<QAbstractButton *>(t->outCard()),
                     static_cast<QAbstractButton *>(t->inCard()) }) {
                if (byKeys) {
                    card->setFocus();
                    QTest::keyClick(card, Qt::Key_Space);
                } else {
                    f.click(card);
                }
            }
            if (repay && !t->state().isHuanKuan())
                f.click(t->huanKuanRow());
            EXPECT_EQ(t->state().reportedHuanKuan(), repay);
        };
    };
    auto reimbursable = [chip](SubmitBillPageTest &f, SubmitBillPage *page, bool byKeys) {
        chip(A)(f, page, byKeys);
        QAbstractButton *c = page->reimbursementChip()->chip();
        if (byKeys) {
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Space);
        } else {
            f.click(c);
        }
        EXPECT_EQ(page->presenter()->billType(), Bill::Baoxiao);
    };
    const Case cases[] = {
        { "expense", 0, chip(A), "12+3", Bill::Spend, kOtherSpend, 15, { { A, -15 } } },
        { "income", 1, chip(B), "40.5", Bill::Income, kOtherIncome, 40.5, { { B, 40.5 } } },
        { "transfer", 2, cards(false, A, B), "30-5", Bill::Transfer, std::nullopt, 25,
            { { A, -25 }, { B, 25 } } },
        { "repayment", 2, cards(true, A, C), "200", Bill::CreditRepay, std::nullopt, 200,
            { { A, -200 }, { C, 200 } } },
        { "reimbursable", 0, reimbursable, "8", Bill::Baoxiao, kOtherSpend, 8, { { A, -8 } } },
    };
    for (const bool byKeys : { true, false }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byKeys ? " by keys" : " by clicks"));
            const auto before = balances();
            lastSaved.reset();
            picks = 0;
            SubmitBillPage *page = openPage();
            QPointer<SubmitBillPage> held = page;
            if (c.tab != 0) {
                if (byKeys) {
                    for (int i = 0; i < c.tab; ++i)
                        press(page, Qt::Key_Tab, Qt::ControlModifier);
                } else {
                    click(page->tabs()->segment(c.tab));
                }
            }
            c.accounts(*this, page, byKeys);
            if (c.cateId)
                chooseSecondCategory(page, c.tab, byKeys);
            if (byKeys) {
                page->setFocus();
                typeKeys(page, QString::fromLatin1(c.amount));
            } else {
                clickKeys(page, QString::fromLatin1(c.amount));
            }
            EXPECT_EQ(page->remarkAndMoney()->amountText(), QString::fromLatin1(c.amount));
            if (byKeys)
                press(page, Qt::Key_Return);
            else
                click(page->findChild<DVTappable *>(QStringLiteral("transaction_save_button")));
            ASSERT_TRUE(waitSaved(page)) << shown.join(';').toStdString();
            const auto bill = stored(lastSaved->id);
            ASSERT_TRUE(bill.has_value());
            EXPECT_EQ(bill->type, c.type);
            if (c.cateId) {
                EXPECT_EQ(bill->cateid, c.cateId);
            }
            EXPECT_DOUBLE_EQ(bill->money, c.money);
            const auto after = balances();
            for (const auto &[id, was] : before) {
                const auto d = c.delta.find(id);
                EXPECT_DOUBLE_EQ(after.at(id), Decimal::add(was, d == c.delta.end() ? 0 : d->second))
                    << "account " << id;
            }
            EXPECT_TRUE(pumpUntil([&] { return !held || nav->top()->name() != "SubmitBillPage"; }))
                << "the page closes after the save";
        }
    }
}

TEST_F(SubmitBillPageTest, TheRemarkTakesTypingAndEnterSavesIt)
{
    pickAccount = accountRecord(A);
    SubmitBillPage *page = openPage();
    click(page->findChild<AddBillActionChip *>(QStringLiteral("account_picker")));
    page->setFocus();
    typeKeys(page, QStringLiteral("7"));
    RemarkInput *remark = page->findChild<RemarkInput *>(QStringLiteral("remark_input"));
    ASSERT_NE(remark, nullptr);
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("lunch 2"));
    EXPECT_EQ(page->remarkAndMoney()->amountText(), "7") << "digits in the remark stay in the remark";
    QTest::keyClick(remark, Qt::Key_Return);
    ASSERT_TRUE(waitSaved(page));
    const auto bill = stored(lastSaved->id);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->remark, "lunch 2");
    EXPECT_DOUBLE_EQ(bill->money, 7);
}

// Tab walks only through controls a person can see and that show they hold
// the focus: the page itself (which takes the typed digits) is no stop.
TEST_F(SubmitBillPageTest, TabGoesRoundTheVisibleControlsOnly)
{
    SubmitBillPage *page = openPage();
    QWidget *close = page->findChild<QWidget *>(QStringLiteral("submit_bill_close_button"));
    ASSERT_NE(close, nullptr);
    close->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return close->hasFocus(); }));
    QStringList stops;
    bool remarkReached = false;
    for (int i = 0; i < 40; ++i) {
        press(page, Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        if (at == close)
            break;
        stops << (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                             : at->objectName());
        EXPECT_NE(at, page) << stops.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(at->isVisible()) << stops.join(QLatin1Char(' ')).toStdString();
        remarkReached = remarkReached || at->objectName() == QLatin1String("remark_input");
    }
    EXPECT_TRUE(close->hasFocus()) << "the walk comes round: " << stops.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(remarkReached);
}

// Every way out of a page holding a typed amount or remark asks first, with
// the focus on the answer that keeps it; Discard closes without saving.
TEST_F(SubmitBillPageTest, LeavingWithTypedInputAsksFirstAndDiscardSavesNothing)
{
    pickAccount = accountRecord(A);
    struct Case {
        const char *way;
        bool remarkOnly;
        std::function<void(SubmitBillPage *)> leave;
    };
    const auto escInRemark = [](SubmitBillPage *page) {
        page->remarkInput()->setFocus();
        QTest::keyClick(page->remarkInput(), Qt::Key_Escape);
    };
    const Case cases[] = {
        { "Esc on the page", false, [](SubmitBillPage *page) { press(page, Qt::Key_Escape); } },
        { "Esc in the remark", false, escInRemark },
        { "Esc in the remark, only a remark typed", true, escInRemark },
        { "the close button", false,
            [](SubmitBillPage *page) {
                QWidget *close = page->findChild<QWidget *>(QStringLiteral("submit_bill_close_button"));
                ASSERT_NE(close, nullptr);
                QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            } },
    };
    const auto asking = [&] { return nav->top() && nav->top()->name() == "bill_entry_discard_confirm"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        lastSaved.reset();
        const auto before = balances();
        QPointer<SubmitBillPage> page = openPage();
        if (c.remarkOnly) {
            page->remarkInput()->setFocus();
            QTest::keyClicks(page->remarkInput(), QStringLiteral("tea"));
        } else {
            typeKeys(page, QStringLiteral("9"));
        }
        ASSERT_TRUE(page->holdsUnsavedInput());

        ASSERT_NO_FATAL_FAILURE(c.leave(page));
        ASSERT_TRUE(pumpUntil(asking)) << "closed without asking";
        ASSERT_TRUE(pumpUntil([] {
            return QApplication::focusWidget()
                && QApplication::focusWidget()->objectName() == "dialog_v2_cancel_button";
        })) << "the focus is on the safe answer";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return page && nav->top()->content() == page.data(); }))
            << "Enter keeps the page";
        EXPECT_TRUE(page->holdsUnsavedInput());

        ASSERT_NO_FATAL_FAILURE(c.leave(page));
        ASSERT_TRUE(pumpUntil(asking));
        auto *discard = nav->top()->findChild<QWidget *>(QStringLiteral("confirm_delete_button"));
        ASSERT_NE(discard, nullptr);
        QTest::mouseClick(discard, Qt::LeftButton, {}, discard->rect().center());
        ASSERT_TRUE(pumpUntil([&] { return !page || nav->top()->name() != "SubmitBillPage"; }));
        EXPECT_FALSE(lastSaved.has_value());
        EXPECT_EQ(balances(), before);
    }
}

TEST_F(SubmitBillPageTest, TabsAndTitleFollowTheModeAndTheAccountSwitch)
{
    SubmitBillPage *page = openPage();
    ASSERT_NE(page->tabs(), nullptr);
    ASSERT_EQ(page->tabs()->count(), 3);
    EXPECT_EQ(page->tabs()->segment(0)->objectName(), "transaction_type_expense_tab");
    EXPECT_EQ(page->tabs()->segment(1)->objectName(), "transaction_type_income_tab");
    EXPECT_EQ(page->tabs()->segment(2)->objectName(), "transaction_type_transfer_tab");
    press(page, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(page->presenter()->billType(), Bill::Income);
    EXPECT_TRUE(page->tabs()->segment(1)->isChecked());
    press(page, Qt::Key_3, Qt::AltModifier);
    EXPECT_FALSE(page->assetWidget()->isVisible()) << "transfers choose accounts on their sub-page";
    EXPECT_TRUE(page->bookWidget()->isVisible());
    press(page, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->presenter()->billType(), Bill::Income);

    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 0);
    SubmitBillPage *noAccounts = openPage();
    EXPECT_EQ(noAccounts->tabs()->count(), 2);
    EXPECT_FALSE(noAccounts->assetWidget()->isVisible());
    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 1);

    const Bill bill = billOf5(4242, Bill::Spend);
    SubmitBillArgs edit;
    edit.editBill = bill;
    SubmitBillPage *editing = openPage(edit);
    EXPECT_EQ(editing->tabs(), nullptr);
    EXPECT_EQ(editing->titleText(), S::title_edit_bill());
    EXPECT_EQ(editing->remarkAndMoney()->amountText(), "5.00");
}

TEST_F(SubmitBillPageTest, AReimbursedBillKeepsItsAccountAndBook)
{
    Bill bill = billOf5(4343, Bill::Baoxiao);
    BillExtra extra;
    extra.baoxiaoed = 1;
    bill.extra = extra;
    SubmitBillArgs edit;
    edit.editBill = bill;
    pickAccount = accountRecord(B);
    SubmitBillPage *page = openPage(edit);
    click(page->findChild<AddBillActionChip *>(QStringLiteral("account_picker")));
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(shown.contains(S::error_can_not_edit_baoxiaoed_bill_asset()));
    click(page->bookWidget()->chip());
    EXPECT_TRUE(shown.contains(S::error_can_not_edit_baoxiaoed_bill_book()));
}

// A bill under a sub-category opens for editing with its parent's cell
// showing the child and no panel open, and keeps the child when the parent's
// cell is tapped or entered before the save (that opens the panel on the
// child): only a tap on another cell changes the choice.
TEST_F(SubmitBillPageTest, AnEditedBillKeepsItsSubCategory)
{
    static constexpr qint64 kChild = 71;
    static constexpr qint64 kSibling = 72;
    SubmitBillPage::setCategoryLoaderForTest([](qint64 book, int type) -> QCoro::Task<QList<Category>> {
        if (type != 0)
            co_return QList<Category> { category(kIncomeCate, 1, book) };
        Category root = category(kSpendCate, 0, book);
        QList<Category> children;
        for (const qint64 id : { kChild, kSibling }) {
            Category c = category(id, 0, book);
            c.parentId = kSpendCate;
            c.level = 2;
            children << c;
        }
        root.subList = children;
        co_return QList<Category> { root, category(kOtherSpend, 0, book) };
    });
    const auto clickCell = [](ChooseCategoryPage *g, qint64 id) {
        const int at = g->gridModel()->indexOfCategory(id);
        ASSERT_GE(at, 0) << id;
        const QRect cell = g->gridView()->visualRect(g->gridModel()->index(at));
        QTest::mouseClick(g->gridView()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto cellOf = [](ChooseCategoryPage *g, qint64 id) {
        const int at = g->gridModel()->indexOfCategory(id);
        return at < 0 ? QModelIndex() : g->gridModel()->index(at);
    };

    // Recorded under the child on the add page.
    pickAccount = accountRecord(A);
    SubmitBillPage *add = openPage();
    ChooseCategoryPage *addGrid = grid(add, 0);
    ASSERT_NE(addGrid, nullptr);
    if (!cellOf(addGrid, kChild).isValid())
        clickCell(addGrid, kSpendCate);
    clickCell(addGrid, kChild);
    add->setFocus();
    typeKeys(add, QStringLiteral("5"));
    press(add, Qt::Key_Return);
    ASSERT_TRUE(waitSaved(add)) << shown.join(';').toStdString();
    const qint64 id = lastSaved->id;
    ASSERT_EQ(stored(id)->cateid, kChild);

    struct Case {
        const char *name;
        std::function<void(ChooseCategoryPage *)> touch;
        qint64 saved;
    };
    const Case cases[] = {
        { "saved unchanged", [](ChooseCategoryPage *) {}, kChild },
        { "parent tapped", [&](ChooseCategoryPage *g) { clickCell(g, kSpendCate); }, kChild },
        { "parent entered",
            [&](ChooseCategoryPage *g) {
                g->gridView()->setFocus();
                g->gridView()->setCurrentIndex(cellOf(g, kSpendCate));
                QTest::keyClick(g->gridView(), Qt::Key_Return);
            },
            kChild },
        { "sibling tapped",
            [&](ChooseCategoryPage *g) {
                clickCell(g, kSpendCate);
                clickCell(g, kSibling);
            },
            kSibling },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Bill> before = stored(id);
        ASSERT_TRUE(before.has_value());
        SubmitBillArgs edit;
        edit.editBill = *before;
        lastSaved.reset();
        SubmitBillPage *page = openPage(edit);
        ChooseCategoryPage *g = grid(page, 0);
        ASSERT_NE(g, nullptr);
        const QModelIndex parent = cellOf(g, kSpendCate);
        ASSERT_TRUE(parent.isValid());
        ASSERT_EQ(before->cateid, kChild);
        EXPECT_EQ(parent.data(Qt::DisplayRole).toString(), "cate7-cate71");
        EXPECT_TRUE(parent.data(ChooseCategoryGridModel::ChosenRole).toBool());
        EXPECT_FALSE(cellOf(g, kChild).isValid()) << "no panel is open on an edit";
        c.touch(g);
        if (const QModelIndex child = cellOf(g, kChild); child.isValid() && c.saved == kChild) {
            EXPECT_TRUE(child.data(ChooseCategoryGridModel::ChosenRole).toBool())
                << "the opened panel shows the bill's child chosen";
        }
        page->setFocus();
        press(page, Qt::Key_Return);
        ASSERT_TRUE(waitSaved(page)) << shown.join(';').toStdString();
        EXPECT_EQ(stored(id)->cateid, c.saved);
        EXPECT_DOUBLE_EQ(stored(id)->money, 5);
    }
}

// Days of the time chip are calendar days: the day of a clock change is 23
// or 25 hours long.
TEST(BillDateTextTest, TheLastThreeDaysAreCalendarDaysAcrossAClockChange)
{
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    struct Case {
        const char *name;
        qint64 t;
        qint64 now;
        bool withTime;
        QString want;
    };
    // Summer time began on 29 March 2026 at 02:00 (a 23-hour day).
    const qint64 now = localSeconds(2026, 3, 30, 0, 30);
    const Case cases[] = {
        { "just after midnight today", localSeconds(2026, 3, 30, 0, 0), now, false, S::date_today() },
        { "the short day", localSeconds(2026, 3, 29, 0, 10), now, false, S::date_yesterday() },
        { "late on the day before the short day", localSeconds(2026, 3, 28, 23, 30), now, false,
            S::date_qiantian() },
        { "three days back", localSeconds(2026, 3, 27, 23, 59), now, false, QStringLiteral("03-27") },
        { "after the long autumn day", localSeconds(2026, 10, 24, 23, 30), localSeconds(2026, 10, 26, 0, 30),
            false, S::date_qiantian() },
        { "another year with the time", localSeconds(2025, 12, 31, 9, 5), now, true,
            QStringLiteral("2025-12-31 09:05") },
        { "today with the time", localSeconds(2026, 3, 30, 0, 25), now, true, S::date_today() + " 00:25" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BillDateText::printDate(c.t, c.now, c.withTime), c.want);
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST_F(SubmitBillPageTest, TheShippedRoutesOpenTheEntryPageByNameAndOnlyOnce)
{
    registerAppRoutes();
    ASSERT_TRUE(NamedRoutes::has(Routes::kSubmitBill));
    QVariantMap args { { QStringLiteral("initType"), int(Bill::Income) } };
    NamedRoutes::push(Routes::kSubmitBill, args, nav);
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_EQ(nav->top()->name(), "SubmitBillPage");
    auto *first = nav->top()->content()->findChild<SubmitBillPage *>();
    if (!first)
        first = qobject_cast<SubmitBillPage *>(nav->top()->content());
    ASSERT_NE(first, nullptr);
    QPointer<SubmitBillPage> held = first;
    pumpUntil([&] { return !(!(held && held->ready())); }, 5000);
    ASSERT_TRUE(held && held->ready());
    EXPECT_EQ(first->presenter()->billType(), Bill::Income);
    EXPECT_TRUE(first->tabs()->segment(1)->isChecked());

    NamedRoutes::push(Routes::kSubmitBill, {}, nav);
    const auto entryPages = [&] {
        int n = 0;
        for (Route *r : nav->routes())
            n += r->name() == "SubmitBillPage";
        return n;
    };
    // The new page is on top once the old one has gone.
    EXPECT_TRUE(pumpUntil([&] { return entryPages() == 1 && nav->top()->content() != held.data(); }))
        << "an entry page already open is closed first: " << entryPages();
}

TEST_F(SubmitBillPageTest, TheRemarkGrowsToTwelveLinesShiftEnterBreaksALineAndEnterSaves)
{
    pickAccount = accountRecord(A);
    SubmitBillPage *page = openPage();
    click(page->findChild<AddBillActionChip *>(QStringLiteral("account_picker")));
    page->setFocus();
    typeKeys(page, QStringLiteral("4"));
    RemarkInput *remark = page->remarkInput();
    ASSERT_NE(remark, nullptr);
    remark->setFocus();
    const int oneLine = remark->height();
    QTest::keyClicks(remark, QStringLiteral("bus"));
    QTest::keyClick(remark, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(remark, QStringLiteral("taxi"));
    EXPECT_EQ(remark->text(), "bus\ntaxi");
    EXPECT_EQ(remark->lineCount(), 2);
    EXPECT_GT(remark->height(), oneLine) << "the input grows with its lines";
    EXPECT_EQ(page->remarkAndMoney()->amountText(), "4");

    // Past twelve lines it stops growing; past 500 characters the text is cut.
    const int twoLines = remark->height();
    remark->setText(QStringLiteral("x\n").repeated(20));
    const int capped = remark->height();
    EXPECT_GT(capped, twoLines);
    remark->setText(QStringLiteral("x\n").repeated(30));
    EXPECT_EQ(remark->height(), capped);
    remark->setText(QString());
    remark->insertPlainText(QString(600, QLatin1Char('y')));
    EXPECT_EQ(remark->text().size(), RemarkInput::kMaxLength);
    EXPECT_EQ(page->presenter()->remark().size(), RemarkInput::kMaxLength);

    remark->setText(QStringLiteral("bus\ntaxi"));
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_Return);
    ASSERT_TRUE(waitSaved(page));
    const auto bill = stored(lastSaved->id);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->remark, "bus\ntaxi");
}

// A bill with two uploaded images, edited on the entry page.
class SubmitBillImageTest : public SubmitBillPageTest {
public:
    SubmitBillPage *openWithImages()
    {
        Bill bill;
        bill.userid = uid;
        bill.type = Bill::Spend;
        bill.money = 6;
        bill.time = localSeconds(2026, 1, 2, 10, 0);
        bill.cateid = kSpendCate;
        bill.assetid = A;
        bill.images = QStringList { QStringLiteral("img/k1.jpg"), QStringLiteral("img/k2.jpg") };
        SubmitBillArgs copy;
        copy.editBill = bill;
        copy.isCopy = true;
        return openPage(copy);
    }
};

TEST_F(SubmitBillImageTest, TheImageChipOpensThePanelInPlaceOfTheKeypadAndItsImagesAreSaved)
{
    SubmitBillPage *page = openWithImages();
    AddBillActionChip *chip = page->imageChip();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), S::image() + "(2)");
    EXPECT_EQ(chip->accessibleName(), S::bill_image_add());

    click(chip);
    ImagePanelWidget *panel = page->imagePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(page->keypad()->isVisible()) << "the panel takes the keypad's place";
    EXPECT_FALSE(page->remarkAndMoney()->isVisible());
    EXPECT_TRUE(chip->active());
    EXPECT_EQ(chip->accessibleName(), S::bill_image_panel_close());
    ASSERT_EQ(panel->images().size(), 2);

    // An image still uploading keeps the panel open.
    FileItemPtr first = panel->images().at(0);
    panel->removeImage(panel->images().at(1));
    ASSERT_EQ(panel->images().size(), 1);
    first->fileKey.reset();
    first->path = QStringLiteral("/tmp/not-there.jpg");
    first->status = FileItem::STATUS_UPLOADING;
    shown.clear();
    click(chip);
    EXPECT_TRUE(shown.contains(S::bill_image_is_uploading()));
    EXPECT_NE(page->imagePanel(), nullptr);

    // A failed one is dropped on closing, with its toast.
    first->status = FileItem::STATUS_FAILED;
    shown.clear();
    click(chip);
    EXPECT_TRUE(shown.contains(S::bill_image_upload_failed_removed()));
    EXPECT_EQ(page->imagePanel(), nullptr);
    EXPECT_TRUE(page->keypad()->isVisible());
    EXPECT_EQ(chip->text(), S::image());
    EXPECT_TRUE(page->presenter()->images().has_value() && page->presenter()->images()->isEmpty());
}

TEST_F(SubmitBillImageTest, ASaveWhileThePanelIsOpenStoresThePanelsImages)
{
    for (const bool byPanelButton : { false, true }) {
        SCOPED_TRACE(byPanelButton ? "panel's save button" : "Enter");
        lastSaved.reset();
        SubmitBillPage *page = openWithImages();
        click(page->imageChip());
        ImagePanelWidget *panel = page->imagePanel();
        ASSERT_NE(panel, nullptr);
        panel->removeImage(panel->images().at(0));
        if (byPanelButton) {
            ASSERT_NE(panel->saveButton(), nullptr);
            click(panel->saveButton());
        } else {
            page->setFocus();
            press(page, Qt::Key_Return);
        }
        ASSERT_TRUE(waitSaved(page)) << shown.join(';').toStdString();
        const auto bill = stored(lastSaved->id);
        ASSERT_TRUE(bill.has_value());
        EXPECT_EQ(bill->images, QStringList { QStringLiteral("img/k2.jpg") });
    }
}

TEST_F(SubmitBillPageTest, OpeningTheImagePanelClosesTheFeeInput)
{
    SubmitBillPage *page = openPage();
    press(page, Qt::Key_3, Qt::AltModifier);
    click(page->feeChip());
    ASSERT_TRUE(page->presenter()->feeOpen());
    typeKeys(page, QStringLiteral("2"));
    EXPECT_EQ(page->presenter()->feeText(), "2");
    click(page->imageChip());
    EXPECT_FALSE(page->presenter()->feeOpen());
    EXPECT_NE(page->imagePanel(), nullptr);
    click(page->imageChip());
    ASSERT_EQ(page->imagePanel(), nullptr);
    page->setFocus();
    typeKeys(page, QStringLiteral("9"));
    EXPECT_EQ(page->presenter()->moneyText(), "9") << "the keypad edits the amount again";
    EXPECT_EQ(page->presenter()->feeText(), "2") << "the fee value stays";
}

TEST_F(SubmitBillPageTest, TheChipRowScrollsToAChipThatOpensOrTakesFocus)
{
    host->resize(360, 700);
    nav->setGeometry(QRect(0, 0, 360, 700));
    UserApiConfigs::updateUserSwitch(QStringLiteral("billflag"), 1);
    SubmitBillPage *page = openPage();
    QScrollArea *row = page->chipRow();
    ASSERT_NE(row, nullptr);
    // The row learns its width once the page is laid out, later under load.
    pumpUntil([&] { return !(row->horizontalScrollBar()->maximum() == 0); }, 5000);
    const auto inView = [row](QWidget *chip) {
        const int left = chip->mapTo(row->widget(), QPoint(0, 0)).x() - row->horizontalScrollBar()->value();
        return left >= 0 && left + chip->width() <= row->viewport()->width();
    };
    ASSERT_GT(row->horizontalScrollBar()->maximum(), 0) << "the chips overflow a narrow window";
    QWidget *last = page->couponChip()->isVisible() ? static_cast<QWidget *>(page->couponChip())
                                                    : static_cast<QWidget *>(page->imageChip());
    ASSERT_FALSE(inView(last));
    click(page->imageChip());
    EXPECT_TRUE(inView(page->imageChip()));
    click(page->imageChip());

    // Focus walking back to the first chip brings it back into view.
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    page->bookWidget()->chip()->setFocus();
    EXPECT_TRUE(inView(page->bookWidget()->chip()));
    EXPECT_FALSE(page->scrollChipsLayout(nullptr, false));
}

TEST_F(SubmitBillPageTest, ImagesHandedToThePageShowOnTheChipWhichTheRowScrollsTo)
{
    host->resize(360, 700);
    nav->setGeometry(QRect(0, 0, 360, 700));
    const QString dir = QDir::tempPath();
    SubmitBillArgs args;
    args.initImagePaths = QStringList { dir + "/a.jpg", dir + "/b.jpg" };
    SubmitBillPage *page = openPage(args);
    ASSERT_NE(page->imageChip(), nullptr);
    EXPECT_EQ(page->imageChip()->text(), S::image() + "(2)");
    QScrollArea *row = page->chipRow();
    pumpUntil([&] { return !(row->horizontalScrollBar()->value() == 0); }, 500);
    const int left
        = page->imageChip()->mapTo(row->widget(), QPoint(0, 0)).x() - row->horizontalScrollBar()->value();
    EXPECT_LE(left + page->imageChip()->width(), row->viewport()->width());
}

TEST_F(SubmitBillPageTest, TheCurrencyChipConvertsTheAmountAndTheBillKeepsTheCurrency)
{
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1);
    QStringList picked;
    CurrencyChipWidget::setCurrencyPickerForTest([&picked](QWidget *) -> QCoro::Task<std::optional<QString>> {
        picked << QStringLiteral("pick");
        co_return QStringLiteral("USD");
    });
    QList<CurrencyValues> asked;
    CurrencyChipWidget::setConverterForTest(
        [&asked](QWidget *, int, std::optional<AccountRef>,
            CurrencyValues v) -> QCoro::Task<std::optional<CurrencyValues>> {
            asked << v;
            v.srcValue = 12;
            v.targetValue = 84;
            v.baseValue = 84;
            v.srcFeeOrCoupon = -3;
            co_return v;
        });
    pickAccount = accountRecord(A);
    SubmitBillPage *page = openPage();
    CurrencyChipWidget *chip = page->currencyChip();
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->code(), UserApiConfigs::getBaseCurrency());
    click(page->findChild<AddBillActionChip *>(QStringLiteral("account_picker")));
    page->setFocus();
    typeKeys(page, QStringLiteral("10"));
    click(chip->chip());
    // The conversion's answer is taken after the converter returns.
    pumpUntil([&] { return asked.size() == 1 && chip->code() == "USD"; });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].srcSymbol, "USD");
    EXPECT_DOUBLE_EQ(asked[0].srcValue, 10);
    EXPECT_EQ(chip->code(), "USD");
    EXPECT_EQ(page->presenter()->moneyText(), "12");
    EXPECT_EQ(page->presenter()->couponText(), "3");

    // A second tap shows the values already entered, without the list.
    click(chip->chip());
    pumpUntil([&] { return asked.size() == 2; });
    EXPECT_EQ(picked.size(), 1);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].srcSymbol, "USD");

    page->setFocus();
    press(page, Qt::Key_Return);
    ASSERT_TRUE(waitSaved(page)) << shown.join(';').toStdString();
    const auto bill = stored(lastSaved->id);
    ASSERT_TRUE(bill.has_value());
    const auto extra = bill->getCurrencyExtra();
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(extra->srcSymbol, "USD");
    EXPECT_DOUBLE_EQ(extra->baseValue, 84);
    CurrencyChipWidget::setCurrencyPickerForTest({});
    CurrencyChipWidget::setConverterForTest({});
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 0);
}

TEST_F(SubmitBillPageTest, TheCurrencyChipOnATransferNeedsTwoAccountsInDifferentCurrencies)
{
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1);
    int converted = 0;
    CurrencyChipWidget::setConverterForTest(
        [&converted](QWidget *, int, std::optional<AccountRef>,
            CurrencyValues) -> QCoro::Task<std::optional<CurrencyValues>> {
            ++converted;
            co_return std::nullopt;
        });
    struct Case {
        const char *name;
        std::optional<qint64> out;
        std::optional<qint64> in;
        QString toast;
        int conversions;
    };
    const Case cases[] = {
        { "no out account", std::nullopt, B, S::error_no_transfer_out_asset(), 0 },
        { "no in account", A, std::nullopt, S::error_no_transfer_in_asset(), 0 },
        { "both in the base currency", A, B, S::no_need_currency_convert(), 0 },
        { "a dollar account", A, U, QString(), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        converted = 0;
        shown.clear();
        SubmitBillPage *page = openPage();
        press(page, Qt::Key_3, Qt::AltModifier);
        TransferPage *t = page->transferPage();
        ASSERT_NE(t, nullptr);
        t->state().setAsset(c.out ? std::optional<Asset>(accountRecord(*c.out)) : std::nullopt, true);
        t->state().setAsset(c.in ? std::optional<Asset>(accountRecord(*c.in)) : std::nullopt, false);
        click(page->currencyChip()->chip());
        pumpUntil(
            [&] { return converted == c.conversions && (c.toast.isEmpty() || shown.contains(c.toast)); });
        EXPECT_EQ(converted, c.conversions);
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(shown.contains(c.toast)) << shown.join(';').toStdString();
        }
        press(page, Qt::Key_Escape);
    }
    CurrencyChipWidget::setConverterForTest({});
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 0);
}

TEST_F(SubmitBillPageTest, ChosenTagsMoveTheTagsChipToTheirOwnLineWhichOpensTheTagSheet)
{
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    SessionContext::instance().setTagEnabled(true);
    SubmitBillPage *page = openPage();
    EXPECT_FALSE(page->tagLine()->isVisible());
    auto *leading = page->remarkAndMoney()->findChild<BillTagsChipWidget *>();
    ASSERT_NE(leading, nullptr);
    EXPECT_TRUE(leading->isVisible());
    EXPECT_EQ(leading->text(), "#");

    Tag a;
    a.id = QStringLiteral("t1");
    a.name = QStringLiteral("trip");
    Tag b = a;
    b.id = QStringLiteral("t2");
    b.name = QStringLiteral("work");
    page->presenter()->setTags({ a, b });
    page->refresh();
    EXPECT_TRUE(page->tagLine()->isVisible());
    EXPECT_FALSE(leading->isVisible()) << "the chip moves to the tag line";
    const auto chips = page->tagLine()->findChildren<TagWidget *>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(page->tagLine()->findChild<BillTagsChipWidget *>()->text(), "#(2)");
    click(chips[0]);
    pumpUntil([&] { return nav->top() && nav->top()->name() == "bill_tags_select_sheet"; });
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_EQ(nav->top()->name(), "bill_tags_select_sheet");
    nav->pop();
    SessionContext::instance().setTagEnabled(false);
}

TEST_F(SubmitBillPageTest, ACategoryCellsOptionsOpenTheirPagesByName)
{
    SubmitBillPage *page = openPage();
    ChooseCategoryPage *g = grid(page, 0);
    ASSERT_NE(g, nullptr);
    struct Case {
        const char *name;
        qint64 category;
        bool byKeys;
        QString row;
        QString route;
    };
    const Case cases[] = {
        { "manage by a right click", kSpendCate, false, "category_option_manage", "CategoryManagePage" },
        { "statistics by the menu key", kOtherSpend, true, "category_option_stat", "SingleStatPage" },
        { "a sub-category under a root", kSpendCate, false, "category_option_add_sub", "CategorySubmitPage" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int at = g->gridModel()->indexOfCategory(c.category);
        ASSERT_GE(at, 0);
        const QModelIndex index = g->gridModel()->index(at);
        if (c.byKeys) {
            g->gridView()->setCurrentIndex(index);
            g->gridView()->setFocus();
            QContextMenuEvent menu(
                QContextMenuEvent::Keyboard, QPoint(), g->gridView()->viewport()->mapToGlobal(QPoint()));
            QCoreApplication::sendEvent(g->gridView()->viewport(), &menu);
        } else {
            const QPoint where = g->gridView()->visualRect(index).center();
            QContextMenuEvent menu(
                QContextMenuEvent::Mouse, where, g->gridView()->viewport()->mapToGlobal(where));
            QCoreApplication::sendEvent(g->gridView()->viewport(), &menu);
        }
        pumpUntil([&] { return nav->top() && nav->top()->name() == "CategoryOptionSheet"; });
        ASSERT_NE(nav->top(), nullptr);
        ASSERT_EQ(nav->top()->name(), "CategoryOptionSheet");
        auto *row = nav->top()->content()->findChild<DVTappable *>(c.row);
        ASSERT_NE(row, nullptr);
        click(row);
        pumpUntil([&] { return nav->top() && nav->top()->name() == c.route; });
        ASSERT_NE(nav->top(), nullptr);
        EXPECT_EQ(nav->top()->name(), c.route);
        nav->pop();
        pumpUntil([&] { return nav->top() && nav->top()->content() == page; });
    }
    // A child has no "Add Subcategory".
    Category child = category(kOtherSpend, 0, page->presenter()->book().bookId);
    child.parentId = kSpendCate;
    child.level = 2;
    EXPECT_EQ(CategoryOptionSheet::optionsFor(child),
        (QList<CategoryOptionSheet::Option> {
            CategoryOptionSheet::Manage, CategoryOptionSheet::ViewStatistics }));
}

} // namespace
