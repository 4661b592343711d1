// An account made on the wide accounts page and a bill added and deleted on
// its details page, against dovane-server: the accounts page reads balances
// from the server, so the server's balance follows the bills the device pushes.
#include "../chooser/account_sheet_pick.h"
#include "asset/asset_list_presenter.h"
#include "assetrecord/assetline/asset_line_state.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/category/manage_presenter.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/kv/kv.h"
#include "core/records/local_records.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "real_server_app_fixture.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/asset/submit/credit_day_sheets.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/assetrecord/asset_line_page.h"
#include "ui/assetrecord/asset_trend_page.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/chooser/choose_bank_sheet_v2.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "utils/date_utils.h"

#include <QLineEdit>

namespace {

// The wall clock of the app and the server, moved by the test; the monotonic
// clock runs on as the machine's.
class ShiftedClock : public Clock {
public:
    qint64 nowMs() const override { return Clock::nowMs() + shiftMs; }
    qint64 shiftMs = 0;
};

class AssetServerFlowTest : public RealServerAppFixture {
protected:
    AssetListPage *openWideAccounts()
    {
        HomeSwitchProviders::instance().assetSwitchProvider.set(true);
        LeftSideItemWidget *item = nullptr;
        waitFor([&] {
            item = nullptr;
            for (auto *w : window->findChildren<LeftSideItemWidget *>())
                if (w->key() == HomeNavKey::assets && w->isVisible())
                    item = w;
            return item != nullptr;
        });
        if (!item)
            return nullptr;
        tap(item);
        AssetListPage *page = nullptr;
        waitFor([&] { return (page = window->findChild<AssetListPage *>()) && page->isVisible(); });
        return page;
    }
    static const Asset *named(const AssetListPage *page, const QString &name)
    {
        for (const auto &a : page->stat().assetList)
            if (a && a->name == name)
                return a.get();
        return nullptr;
    }
    // The form of a new account of the type in that cell of that group of the
    // server's type list, reached from the accounts page's add button.
    void openNewAccountForm(int groupIndex, int cell, int stype, QPointer<SubmitAssetCommonWidget> *form)
    {
        ASSERT_TRUE(waitFor([&] {
            return find(QStringLiteral("asset_add")) && find(QStringLiteral("asset_add"))->isVisible();
        }));
        tap(find(QStringLiteral("asset_add")));
        ChooseAssetTypeSheetV2 *sheet = nullptr;
        ASSERT_TRUE(waitFor([&] {
            sheet = nav()->top() ? dynamic_cast<ChooseAssetTypeSheetV2 *>(nav()->top()->content()) : nullptr;
            return sheet && sheet->groupWidgets().size() > groupIndex
                && sheet->groupWidgets()[groupIndex]->isVisible();
        })) << topName().toStdString()
            << " groups " << (sheet ? sheet->groupWidgets().size() : -1) << " error "
            << (sheet && sheet->errorView() && sheet->errorView()->isVisible());
        AssetTypeGroupWidget *group = sheet->groupWidgets()[groupIndex];
        ASSERT_TRUE(group->typeGroup().types && group->typeGroup().types->size() > cell);
        EXPECT_EQ(group->typeGroup().types->at(cell).stype, stype) << "the server's list";
        nav()->top()->setProgress(1);
        QTest::mouseClick(group, Qt::LeftButton, {}, group->cellRect(cell).center());
        // A card's type asks for its bank first: the server's first one.
        ChooseBankSheetV2 *banks = nullptr;
        ASSERT_TRUE(waitFor([&] {
            banks = nav()->top() ? dynamic_cast<ChooseBankSheetV2 *>(nav()->top()->content()) : nullptr;
            return window->findChild<SubmitAssetCommonWidget *>()
                || (banks && !banks->items().isEmpty() && !banks->items().first().name.isEmpty());
        })) << topName().toStdString()
            << " banks " << (banks ? banks->items().size() : -1);
        if (banks) {
            banks->listView()->setFocus();
            banks->listView()->setCurrentIndex(banks->listView()->listModel()->index(0));
            QTest::keyClick(banks->listView(), Qt::Key_Return);
        }
        ASSERT_TRUE(waitFor([&] {
            return (*form = window->findChild<SubmitAssetCommonWidget *>()) && (*form)->isVisible();
        })) << topName().toStdString();
    }
    void typeInto(QWidget *form, const char *field, const QString &text)
    {
        auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Saves the form and waits for it to close; `id` gets the named account's id.
    void saveNewAccount(
        AssetListPage *accounts, QPointer<SubmitAssetCommonWidget> &form, const QString &name, qint64 *id)
    {
        tap(form->findChild<QWidget *>(QStringLiteral("asset_save_button")));
        ASSERT_TRUE(waitFor([&] { return !form; }, 15000)) << toasts.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return named(accounts, name) != nullptr; }));
        *id = named(accounts, name)->assetId;
    }
    // A cash account "Wallet" of 100 made on the accounts page, its type
    // from the server's list; `wallet` gets its id.
    void createWallet(AssetListPage *accounts, qint64 *wallet)
    {
        QPointer<SubmitAssetCommonWidget> form;
        ASSERT_NO_FATAL_FAILURE(openNewAccountForm(0, 0, 11, &form));
        ASSERT_NO_FATAL_FAILURE(typeInto(form, "asset_name_input", QStringLiteral("Wallet")));
        ASSERT_NO_FATAL_FAILURE(typeInto(form, "asset_money_input", QStringLiteral("100")));
        ASSERT_NO_FATAL_FAILURE(saveNewAccount(accounts, form, QStringLiteral("Wallet"), wallet));
        EXPECT_DOUBLE_EQ(serverBalance(*wallet), 100);
    }
    // Signed up and started wide, with a wallet made on the accounts page.
    void startWithAWallet(const QString &email, QPointer<AssetListPage> *accounts, qint64 *wallet)
    {
        ASSERT_NO_FATAL_FAILURE(signUpAndStart(email));
        *accounts = openWideAccounts();
        ASSERT_TRUE(*accounts);
        ASSERT_NO_FATAL_FAILURE(createWallet(*accounts, wallet));
    }
    // The account's details, opened from its row.
    void openDetails(AssetListPage *accounts, qint64 wallet, QPointer<AbsAssetDetailPage> *details)
    {
        auto *model = qobject_cast<AssetListModel *>(accounts->listView()->model());
        ASSERT_TRUE(model);
        const int row = model->rowOf(QStringLiteral("asset_item_%1").arg(wallet));
        ASSERT_GE(row, 0);
        QListView *list = accounts->listView();
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(row, 0)).center());
        ASSERT_TRUE(onTopRoute(QStringLiteral("AssetDetailPage")));
        ASSERT_TRUE(waitFor([&] {
            return (*details = window->findChild<AbsAssetDetailPage *>()) && (*details)->isVisible();
        }));
    }
    // The account as the server's account list answers it; null when it lists none such.
    Json serverAccount(qint64 id)
    {
        Json data;
        EXPECT_EQ(
            real.ask(elsewhere, QStringLiteral("asset/list"), { { QStringLiteral("status"), "-1" } }, &data),
            200);
        for (const Json &a : data.value("list", Json::array()))
            if (a.value("id", qint64(0)) == id)
                return a;
        return Json();
    }
    double serverBalance(qint64 id)
    {
        const Json a = serverAccount(id);
        return a.is_object() ? a.value("money", -1.0) : -1;
    }
    QString serverGroupOf(qint64 id)
    {
        const Json a = serverAccount(id);
        if (!a.is_object())
            return QStringLiteral("(no account)");
        return a.value("groupid", Json()).is_string()
            ? QString::fromStdString(a["groupid"].get<std::string>())
            : QString();
    }
    // The bill list of the details once it holds `n` bills.
    bool detailsHold(AbsAssetDetailPage *details, qsizetype n)
    {
        return waitFor(
            [&] { return !details->loading() && qsizetype(details->model()->list().bills().size()) == n; });
    }
};

TEST_F(AssetServerFlowTest, TheAccountsPageShowsTheServersBalanceAfterABillIsAddedAndDeleted)
{
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("amy@example.com"), &accounts, &wallet));

    // Its details, and a bill of 12.5 from there.
    QPointer<AbsAssetDetailPage> details;
    ASSERT_NO_FATAL_FAILURE(openDetails(accounts, wallet, &details));
    ASSERT_TRUE(detailsHold(details, 0));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_detail_add_bill")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(onTopRoute(QStringLiteral("AssetDetailPage"))) << topName().toStdString();
    ASSERT_TRUE(detailsHold(details, 1));
    EXPECT_TRUE(waitFor([&] { return details->asset().money == 87.5; })) << details->asset().money;
    ASSERT_TRUE(waitFor([&] { return real.bills(userId).size() == 1; }, 20000)) << "the bill was pushed";
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 87.5);

    // Deleted from its preview: the server gives the amount back.
    clickFirstBill(details->listView(), details->model());
    ASSERT_NO_FATAL_FAILURE(deleteShownBill());
    ASSERT_TRUE(detailsHold(details, 0));
    ASSERT_TRUE(waitFor([&] { return real.bills(userId).empty(); }, 20000)) << "the deletion was pushed";
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 100);

    // The accounts page, asked to read the server again, shows the same.
    nav()->popUntil([](Route *) { return false; });
    ASSERT_TRUE(accounts);
    accounts->doRefresh(true);
    ASSERT_TRUE(waitFor([&] { return !DataSyncerV2::instance().isRunning(); }, 20000));
    ASSERT_TRUE(waitFor([&] {
        const Asset *a = named(accounts, QStringLiteral("Wallet"));
        return a && a->money == 100;
    }));
}

// Her other device raises the bill to 20; this one pulls that and deletes
// the bill. The server keeps back a deletion pushed before the device's pull
// of that edit is known to it, so the app runs a pull and pushes it again at
// once: the server drops the bill and gives the account its 100 back without
// another refresh, and both agree.
TEST_F(AssetServerFlowTest, ABillEditedElsewhereAndDeletedHereLeavesTheServerAtOnce)
{
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("amy@example.com"), &accounts, &wallet));
    QPointer<AbsAssetDetailPage> details;
    ASSERT_NO_FATAL_FAILURE(openDetails(accounts, wallet, &details));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_detail_add_bill")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(onTopRoute(QStringLiteral("AssetDetailPage"))) << topName().toStdString();
    ASSERT_TRUE(waitFor([&] { return real.bills(userId).size() == 1; }, 20000)) << "the bill was pushed";
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));

    Json edited = real.bills(userId).front();
    edited["money"] = 20.0;
    edited["updatetime"] = edited.value("updatetime", qint64(0)) + 5;
    Json bills { { "changelist", dumpJson(Json::array({ edited })).toStdString() } };
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("bill/syncall"),
                  { { QStringLiteral("v"), dumpJsonText(Json { { "bills", bills } }) } }),
        200);
    ASSERT_DOUBLE_EQ(serverBalance(wallet), 80);
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true), 30000));
    ASSERT_TRUE(waitFor([&] { return detailsHold(details, 1) && details->asset().money == 80; }))
        << details->asset().money;

    clickFirstBill(details->listView(), details->model());
    ASSERT_NO_FATAL_FAILURE(deleteShownBill());
    ASSERT_TRUE(detailsHold(details, 0));
    EXPECT_TRUE(waitFor([&] { return real.bills(userId).empty(); }, 20000)) << "the deletion was pushed";
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 100);
    EXPECT_TRUE(waitFor([&] { return details->asset().money == 100; })) << details->asset().money;
}

// A card with a 12-period plan of 6,000 whose first period of 510 is billed:
// the accounts page, read from the server, shows the card with what the plan
// still owes (5,500) beside it, as it does from the device's own rows.
TEST_F(AssetServerFlowTest, ACardsInstalmentPlanStaysOnTheAccountsPageReadFromTheServer)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("ivy@example.com")));
    QPointer<AssetListPage> accounts = openWideAccounts();
    ASSERT_TRUE(accounts);
    Json made;
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("asset/submit"),
                  { { "v",
                      dumpJsonText(Json { { "id", -1 }, { "name", "Visa" }, { "icon", "ic" },
                          { "money", 1200 }, { "incount", 1 }, { "type", 2 }, { "stype", 21 } }) } },
                  &made),
        200);
    const qint64 card = made["asset"].value("id", qint64(0));
    ASSERT_GT(card, 0);
    accounts->doRefresh(true);
    ASSERT_TRUE(waitFor([&] { return named(accounts, QStringLiteral("Visa")) != nullptr; }));

    ASSERT_TRUE(awaitTask(ManagePresenter().refresh(-1, 0)).ok());
    const std::optional<Category> food = awaitTask(CategoryDao().findDefaultCategory(userId, -1, 0));
    ASSERT_TRUE(food && food->id);
    const QDate today = QDate::currentDate();
    Installment plan = Installment::newInstance();
    plan.name = QStringLiteral("Phone");
    plan.assetid = card;
    plan.data->asset = QStringLiteral("Visa");
    plan.data->cateid = food->id;
    plan.data->category = *food;
    InstallmentAmountsRules::AmountsInput in;
    in.start = QDateTime(today, QTime(0, 0));
    in.principal = QStringLiteral("6000");
    in.periods = QStringLiteral("12");
    in.fee = QStringLiteral("120");
    ASSERT_EQ(InstallmentAmountsRules::preCheck(plan, in, today), std::nullopt);
    InstallmentAmountsRules::applySubmission(plan, userId, true, false);
    ASSERT_TRUE(awaitTask(InstallmentWrites::submit(plan), 30000).ok());
    EXPECT_DOUBLE_EQ(serverBalance(card), 690);

    // The accounts the page shows, read from the device's rows and from the
    // server's list.
    for (const bool fromServer : { false, true }) {
        const char *when = fromServer ? "read from the server" : "read from the device";
        AssetListPresenter presenter;
        const Result<AssetListData> read
            = awaitTask(fromServer ? presenter.fetchServer() : presenter.loadLocal(), 30000);
        ASSERT_TRUE(read.ok()) << when;
        const auto it = std::find_if(read.value().accounts.begin(), read.value().accounts.end(),
            [&](const Asset &a) { return a.assetId == card; });
        ASSERT_NE(it, read.value().accounts.end()) << when;
        EXPECT_DOUBLE_EQ(it->money, 690) << when;
        EXPECT_DOUBLE_EQ(it->getInstallMoney(), 5500) << when;
        EXPECT_DOUBLE_EQ(it->getMoneyWithInstalment(), -4810) << when;
    }
    // And the page itself, asked to read the server, with its credit group's
    // instalment line.
    auto *model = qobject_cast<AssetListModel *>(accounts->listView()->model());
    ASSERT_TRUE(model);
    accounts->doRefresh(true);
    EXPECT_TRUE(waitFor([&] {
        const Asset *a = named(accounts, QStringLiteral("Visa"));
        const int header = model->rowOf(QStringLiteral("asset_type_%1").arg(Asset::typeCredit));
        return a && a->money == 690 && a->getMoneyWithInstalment() == -4810 && header >= 0
            && model->rowAt(header).installmentText == formatMoney(-5500);
    }));
}

// A debt opened on its form with the wallet chosen as the account the
// borrowed money goes into: the server makes the borrowing bill and moves
// the wallet, and the device stores the same bill and balance.
TEST_F(AssetServerFlowTest, ADebtOpenedThroughAnAccountMovesItOnBothSides)
{
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("dora@example.com"), &accounts, &wallet));

    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    QPointer<SubmitLoanPage> form = new SubmitLoanPage(Asset::stypeDebt, std::nullopt);
    nav()->pushPage(form, Routes::kSubmitLoan);
    ASSERT_TRUE(waitFor([&] { return form && form->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, "debt_name_input", QStringLiteral("Wang")));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, "debt_money_input", QStringLiteral("1000")));
    tap(form->findChild<QWidget *>(QStringLiteral("debt_account_row")));
    ASSERT_NO_FATAL_FAILURE(pickAccountInSheet(nav(), wallet));
    ASSERT_TRUE(waitFor([&] { return form && form->rows()->account.has_value(); }))
        << "the chosen account shows";
    EXPECT_EQ(form->rows()->account->assetId, wallet);
    tap(form->findChild<QWidget *>(QStringLiteral("debt_save_button")));
    ASSERT_TRUE(waitFor([&] { return !form; }, 15000)) << toasts.join('|').toStdString();

    std::vector<Json> onServer = real.bills(userId);
    ASSERT_EQ(onServer.size(), 1u);
    const Json &bill = onServer.front();
    EXPECT_EQ(bill.value("type", -1), int(Bill::DebtBorrow));
    EXPECT_DOUBLE_EQ(bill.value("money", 0.0), 1000);
    EXPECT_EQ(bill.value("targetid", qint64(0)), wallet);
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 1100);
    const qint64 debt = bill.value("assetid", qint64(0));
    EXPECT_DOUBLE_EQ(serverBalance(debt), -1000);
    EXPECT_EQ(serverAccount(debt)["loan"].value("accountId", qint64(0)), wallet);

    const std::optional<Bill> here = awaitTask(BillDao().findById(QVariant(bill.value("id", qint64(0)))));
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(here->type, Bill::DebtBorrow);
    EXPECT_DOUBLE_EQ(awaitTask(AssetDao().findById(wallet))->money, 1100);
}

// The balance changed on the account form, reached from the details, with
// "Generate" on the adjustment page: the server takes the new balance and the
// details show it.
TEST_F(AssetServerFlowTest, ABalanceAdjustedFromTheDetailsReachesTheServer)
{
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("ada@example.com"), &accounts, &wallet));
    QPointer<AbsAssetDetailPage> details;
    ASSERT_NO_FATAL_FAILURE(openDetails(accounts, wallet, &details));

    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_detail_edit")));
    QPointer<SubmitAssetCommonWidget> form;
    ASSERT_TRUE(waitFor([&] {
        return (form = window->findChild<SubmitAssetCommonWidget *>()) && form->isVisible() && form->loaded();
    })) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeInto(form, "asset_money_input", QStringLiteral("130")));
    tap(form->findChild<QWidget *>(QStringLiteral("asset_save_button")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_diff_yes")));
    ASSERT_TRUE(waitFor([&] { return !form; }, 15000)) << toasts.join('|').toStdString();
    EXPECT_DOUBLE_EQ(serverBalance(wallet), 130);
    EXPECT_TRUE(waitFor([&] { return details && details->asset().money == 130; }))
        << (details ? details->asset().money : -1);

    // The adjustment bill is no income of hers: left out on both sides, as
    // the page's hint says, though bill marks are off.
    const Result<QList<Bill>> local = awaitTask(LocalRecords::billsOfAccount(wallet));
    ASSERT_TRUE(local);
    ASSERT_EQ(local.value().size(), 1);
    EXPECT_EQ(local.value()[0].type, Bill::Income);
    EXPECT_EQ(local.value()[0].money, 30);
    EXPECT_TRUE(local.value()[0].isNotCount());
    double income = 0;
    for (const StatSet &day : CalendarDashboardRules::groupByMonthDay(local.value()))
        income = Decimal::add(income, day.pureIncome);
    EXPECT_EQ(income, 0);
    const std::vector<Json> onServer = real.bills(userId);
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(onServer[0].value("money", 0.0), 30);
    EXPECT_EQ(onServer[0]["extra"].value("flag", 0) & 1, 1) << dumpJsonText(onServer[0]).toStdString();
}

// A group made on the groups page and the account ticked into it from its
// "+" sheet: the server files the account under the group, and the page, read
// from the server again, shows its tile in the group's card.
TEST_F(AssetServerFlowTest, AnAccountPutInANewGroupIsListedInItOnTheServer)
{
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("gia@example.com"), &accounts, &wallet));
    EXPECT_EQ(serverGroupOf(wallet), QString());

    NamedRoutes::push(Routes::kAssetGroup);
    ASSERT_TRUE(onTopRoute(Routes::kAssetGroup));
    QPointer<AssetGroupPage> page = qobject_cast<AssetGroupPage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_group_add")));
    QLineEdit *field = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (field = qobject_cast<QLineEdit *>(onTop(QStringLiteral("dv_input_v2_field")))) != nullptr;
    }));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Daily"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(onTopRoute(Routes::kAssetGroup)) << toasts.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return page && page->presenter()->groups.size() == 1; }))
        << toasts.join('|').toStdString();
    const QString group = page->presenter()->groups.front().id;
    Json listed;
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("asset_group/list"), {}, &listed), 200);
    ASSERT_EQ(listed.value("list", Json::array()).size(), 1u);
    EXPECT_EQ(listed["list"][0].value("name", std::string()), "Daily");

    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_group_plus_") + group));
    QListView *choices = nullptr;
    ASSERT_TRUE(waitFor([&] {
        choices = qobject_cast<QListView *>(onTop(QStringLiteral("asset_select_list")));
        return choices && choices->isVisible() && choices->model()->rowCount() == 1;
    })) << topName().toStdString();
    QTest::mouseClick(
        choices->viewport(), Qt::LeftButton, {}, choices->visualRect(choices->model()->index(0, 0)).center());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_select_confirm")));
    ASSERT_TRUE(onTopRoute(Routes::kAssetGroup));
    EXPECT_TRUE(waitFor([&] { return serverGroupOf(wallet) == group; }))
        << serverGroupOf(wallet).toStdString();

    // Read from the server again, the card holds the account's tile.
    page->presenter()->loadFromServer = true;
    awaitTask(page->_onRefresh());
    ASSERT_TRUE(page);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("asset_group_tile_%1").arg(wallet)), nullptr);
}

// The trend set up from its guide: the server takes this month's balance of
// each account, and a month-end balance another device of the user's saved
// there shows on the trend and on the account's own value line.
TEST_F(AssetServerFlowTest, TheTrendPagesShowTheMonthEndBalancesTheServerHolds)
{
    // The account made in the middle of last month, so that month has a line;
    // in January the trend's year would start after it, so then it is February.
    const QDateTime today = fromSeconds(nowSeconds());
    const QDateTime viewed = today.date().month() > 1 ? today : today.addMonths(1);
    const QDate lastMonth = viewed.date().addMonths(-1);
    auto clock = std::make_shared<ShiftedClock>();
    clock->shiftMs = today.msecsTo(QDateTime(QDate(lastMonth.year(), lastMonth.month(), 15), today.time()));
    Clock::setInstance(clock);
    const std::unique_ptr<void, void (*)(void *)> restore(
        clock.get(), [](void *) { Clock::setInstance(nullptr); });
    QPointer<AssetListPage> accounts;
    qint64 wallet = 0;
    ASSERT_NO_FATAL_FAILURE(startWithAWallet(QStringLiteral("tia@example.com"), &accounts, &wallet));
    clock->shiftMs = today.msecsTo(viewed);
    const qint64 lastMonthEnd = AssetSnapshot::getDataTimeInSec(lastMonth.year(), lastMonth.month());
    const QString lastKey = AssetSnapshot::newDataId(wallet, lastMonthEnd);
    const Json saved = Json::array({ Json { { "dataid", lastKey.toStdString() }, { "assetid", wallet },
        { "time", lastMonthEnd }, { "value", 80.0 } } });
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("assetline/submit"),
                  { { QStringLiteral("v"), QString::fromStdString(saved.dump()) } }),
        200);

    // Not set up yet: the guide comes first, and its last page starts the set-up.
    NamedRoutes::push(Routes::kAssetTrend);
    ASSERT_TRUE(onTopRoute(Routes::kAssetRecordSetting));
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_record_next")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_record_start")));
    ASSERT_TRUE(onTopRoute(Routes::kAssetTrend)) << topName().toStdString() << toasts.join('|').toStdString();
    Json lines;
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("assetline/list"), {}, &lines), 200);
    ASSERT_EQ(lines.value("list", Json::array()).size(), 2u) << lines.dump();

    auto *trend = qobject_cast<AssetTrendPage *>(nav()->top()->content());
    ASSERT_TRUE(trend);
    const qint64 thisMonthEnd = AssetSnapshot::getDataTimeInSec(
        fromSeconds(nowSeconds()).date().year(), fromSeconds(nowSeconds()).date().month());
    auto totalAt = [&](qint64 at) {
        for (const auto &sheet : trend->presenter()->sheets)
            if (sheet && sheet->timeInSec == at)
                return sheet->totalAsset;
        return -1.0;
    };
    EXPECT_TRUE(waitFor([&] { return !trend->presenter()->loading && totalAt(lastMonthEnd) == 80; }))
        << totalAt(lastMonthEnd);
    EXPECT_EQ(totalAt(thisMonthEnd), 100);

    // The account's own line, from its details.
    nav()->popUntil([](Route *) { return false; });
    QPointer<AbsAssetDetailPage> details;
    ASSERT_NO_FATAL_FAILURE(openDetails(accounts, wallet, &details));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_detail_trend")));
    ASSERT_TRUE(onTopRoute(Routes::kAssetLine));
    auto *line = qobject_cast<AssetLinePage *>(nav()->top()->content());
    ASSERT_TRUE(line);
    auto valueOf = [&](const QString &key) {
        for (const AssetSnapshot &row : line->state()->rows)
            if (row.dataid == key && !row.isCalculated)
                return row.value;
        return -1.0;
    };
    EXPECT_TRUE(waitFor([&] { return line->state()->loaded && valueOf(lastKey) == 80; })) << valueOf(lastKey);
}

// A credit card's limit, statement day and repayment day set on its form: the
// server holds them, and the form opened again from the details shows them.
TEST_F(AssetServerFlowTest, ACreditCardsLimitAndDaysReachTheServerAndShowAgain)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("cai@example.com")));
    QPointer<AssetListPage> accounts = openWideAccounts();
    ASSERT_TRUE(accounts);
    QPointer<SubmitAssetCommonWidget> form;
    ASSERT_NO_FATAL_FAILURE(openNewAccountForm(1, 0, 21, &form));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, "asset_name_input", QStringLiteral("Visa")));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, "asset_money_input", QStringLiteral("-300")));

    // The limit: "set", then the amount.
    tap(form->findChild<QWidget *>(QStringLiteral("asset_limit_row")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("credit_limit_options")));
    ListSheetView *options = nullptr;
    ASSERT_TRUE(waitFor([&] { return (options = nav()->top()->findChild<ListSheetView *>()) != nullptr; }));
    options->setFocus();
    options->setCurrentIndex(options->listModel()->index(0));
    QTest::keyClick(options, Qt::Key_Return);
    QLineEdit *amount = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (amount = qobject_cast<QLineEdit *>(onTop(QStringLiteral("dv_input_v2_field")))) != nullptr;
    })) << topName().toStdString();
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("5000"));
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return form && form->creditLimit() == std::optional<double>(5000); }));

    // Statement on the 5th, repayment 20 days after it.
    tap(form->findChild<QWidget *>(QStringLiteral("asset_state_date_row")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("ChooseDateSheet")));
    AssetDayGrid *days = nav()->top()->findChild<AssetDayGrid *>();
    ASSERT_TRUE(days);
    QTest::mouseClick(days, Qt::LeftButton, {}, days->dayRect(5).center());
    ASSERT_TRUE(waitFor([&] { return form && form->stateDate() == 5; }));
    tap(form->findChild<QWidget *>(QStringLiteral("asset_pay_date_row")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("SetCreditPayDateSheet")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("pay_date_mode_days")));
    auto *pay = qobject_cast<SetCreditPayDateSheet *>(onTop(QStringLiteral("set_credit_pay_date_sheet")));
    ASSERT_TRUE(pay && pay->payMode() == 1);
    QTest::mouseClick(pay->grid(), Qt::LeftButton, {}, pay->grid()->dayRect(20).center());
    ASSERT_TRUE(
        waitFor([&] { return form && form->payDate() == std::optional<QString>(QStringLiteral("20d")); }));

    qint64 visa = 0;
    ASSERT_NO_FATAL_FAILURE(saveNewAccount(accounts, form, QStringLiteral("Visa"), &visa));
    const Json credit = serverAccount(visa).value("credit", Json());
    ASSERT_TRUE(credit.is_object()) << serverAccount(visa).dump();
    EXPECT_EQ(credit.value("limit", 0.0), 5000);
    EXPECT_EQ(credit.value("statedate", 0), 5);
    EXPECT_EQ(credit.value("paydate2", std::string()), "20d") << credit.dump();
    EXPECT_DOUBLE_EQ(serverBalance(visa), -300);

    // Opened again from the details.
    QPointer<AbsAssetDetailPage> details;
    ASSERT_NO_FATAL_FAILURE(openDetails(accounts, visa, &details));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("asset_detail_edit")));
    ASSERT_TRUE(waitFor([&] {
        return (form = window->findChild<SubmitAssetCommonWidget *>()) && form->isVisible() && form->loaded();
    })) << topName().toStdString();
    EXPECT_EQ(form->creditLimit(), std::optional<double>(5000));
    EXPECT_EQ(form->stateDate(), 5);
    EXPECT_EQ(form->payDate(), std::optional<QString>(QStringLiteral("20d")));
}

} // namespace
