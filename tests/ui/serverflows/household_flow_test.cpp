// A household through the app's own pages against dovane-server itself:
// Amy registers with the code from the server's outbox, signs in, makes a
// book and invites Bob, who runs the app on a data directory of his own
// (its own settings file and database); both type bills by keys and each
// sees the other's, with the same month totals.
//
// The app's state is process-wide (one account holder, one settings store,
// one database, one window), so the two installations take turns in this
// process: one window closes and the other starts on its own files, as a
// second computer would.
#include "../main/app_flow_fixture.h"
#include "common/catalogue/default_category_catalogue.h"
#include "core/category/base_presenter.h"
#include "core/config/own_server.h"
#include "core/l10n/language_manager.h"
#include "core/records/local_records.h"
#include "database/category_dao.h"
#include "support/real_server.h"
#include "ui/book/list/book_list_page.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class HouseholdFlowTest : public AppFlowFixture {
protected:
    struct Install {
        QString kvPath;
        std::unique_ptr<DBProvider> db;
    };

    void SetUp() override
    {
        AppFlowFixture::SetUp();
        ASSERT_TRUE(real.start());
        real.pointClientHere();
        host = real.baseUrl();
        // The stand-ins answer at once, so their fixture shortens the
        // client's time-outs; this server hashes each password, which takes
        // a second or more on a busy machine: the client's own time-outs.
        ApiHttpClient::setMsPerSecondForTest(1000);
        signOutLocally();
        AccountManager::resetForTest();
        ApiEnvironment::current().signOut = [] { AccountManager::instance().onLogout(); };
    }
    void TearDown() override
    {
        closeApp();
        installs.clear();
        LanguageManager::resetForTest();
        AppFlowFixture::TearDown();
        real.stop();
        OwnServer::resetForTest();
    }

    // The app starts on `name`'s own files, signed in when someone was.
    void startOn(const QString &name)
    {
        closeApp();
        auto &i = installs[name];
        if (!i) {
            i = std::make_unique<Install>();
            i->kvPath = dir.filePath(name + QStringLiteral(".kv.json"));
            i->db = DBProvider::createForFile(dir.filePath(name + QStringLiteral(".db")));
        }
        KV::resetForTest(i->kvPath);
        KV::init();
        KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
        AccountManager::resetForTest();
        BookManager::resetForTest();
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        LeftSideIndexProvider::resetForTest();
        HomeActivityProvider::instance().resetForTest();
        installScope = std::make_unique<DBProvider::Scope>(*i->db);
        startApp(QSize(420, 760), [] { AccountManager::instance().init(); });
    }
    void closeApp()
    {
        if (!window)
            return;
        ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
        window.reset();
        pumpEvents(20);
        DataSyncerV2::instance().interrupt();
        installScope.reset();
        KV::flush();
    }

    template<typename T = QWidget> T *onTopRoute(const QString &name) const
    {
        Route *top = nav()->top();
        return top ? top->findChild<T *>(name) : nullptr;
    }
    bool onTop(const QString &route)
    {
        return waitFor([&] { return topName() == route; }, 15000);
    }
    void type(const QString &name, const QString &text)
    {
        ASSERT_TRUE(waitFor([&] { return onTopRoute<QLineEdit>(name) != nullptr; })) << name.toStdString();
        auto *edit = onTopRoute<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void tapOnTop(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return onTopRoute(name) != nullptr; }))
            << name.toStdString() << " on " << topName().toStdString();
        tap(onTopRoute(name));
    }
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }

    // Registration from the sign-in page with the code from the outbox.
    void registerByPages(const QString &address, const QString &nickname, const QString &password)
    {
        NamedRoutes::push(Routes::kLoginV2);
        ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
        tapOnTop(QStringLiteral("register_account_button"));
        ASSERT_TRUE(onTop(Routes::kRegisterVerifyV2));
        type(QStringLiteral("verify_account_input"), address);
        tapOnTop(QStringLiteral("verify_get_code_button"));
        // The page takes a typed code once the server's answer is in, which
        // comes after the code reached the outbox.
        ASSERT_TRUE(waitFor([&] {
            QWidget *next = onTopRoute(QStringLiteral("verify_next_button"));
            return next && next->isVisible() && !real.outboxCode(address).isEmpty();
        })) << toasts.join('|').toStdString();
        type(QStringLiteral("verify_code_input"), real.outboxCode(address));
        tapOnTop(QStringLiteral("verify_next_button"));
        ASSERT_TRUE(onTop(Routes::kRegisterInfo)) << toasts.join('|').toStdString();
        type(QStringLiteral("register_nickname_input"), nickname);
        type(QStringLiteral("register_password_input"), password);
        tapOnTop(QStringLiteral("register_done_button"));
        ASSERT_TRUE(waitFor([] { return AccountManager::instance().isSignedIn(); }, 15000))
            << toasts.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    void signInByPages(const QString &address, const QString &password)
    {
        NamedRoutes::push(Routes::kLoginV2);
        ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
        type(QStringLiteral("login_email_input"), address);
        type(QStringLiteral("login_password_input"), password);
        tapOnTop(QStringLiteral("login_submit_button"));
        ASSERT_TRUE(waitFor([] { return AccountManager::instance().isSignedIn(); }, 15000))
            << toasts.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }

    // From the home, the only place its book entry can be tapped.
    BookListPage *openBookList()
    {
        // The home's bar is rebuilt after a sign-in; the hidden old one may linger.
        if (!waitFor([&] {
                return nav()->depth() == 1 && shownNamed(QStringLiteral("home_book_entry_button")) != nullptr;
            }))
            return nullptr;
        tap(shownNamed(QStringLiteral("home_book_entry_button")));
        if (!onTop(Routes::kBookList))
            return nullptr;
        auto *list = qobject_cast<BookListPage *>(nav()->top()->content());
        if (!list || !waitFor([&] { return list->loaded(); }))
            return nullptr;
        return list;
    }
    int rowNamed(BookListPage *list, const QString &name)
    {
        for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
            if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).name == name)
                return r;
        return -1;
    }
    // Picks option `index` of the book list's add sheet.
    void chooseAddOption(int index)
    {
        tapOnTop(QStringLiteral("book_list_add"));
        ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; }));
        ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
        options->setFocus();
        options->setCurrentIndex(options->listModel()->index(index));
        QTest::keyClick(options, Qt::Key_Return);
    }
    // Chooses the named book from the list: the list closes, the home follows it.
    void chooseBook(BookListPage *list, const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return rowNamed(list, name) >= 0; })) << name.toStdString();
        list->grid()->setFocus();
        list->grid()->setCurrentIndex(list->grid()->model()->index(rowNamed(list, name), 0));
        QTest::keyClick(list->grid(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    void addBillByKeys(const QList<Qt::Key> &amount)
    {
        QWidget *add = shownNamed(QStringLiteral("add_transaction_button"));
        if (!add)
            add = shownNamed(QStringLiteral("home_tab_add_bill"));
        tap(add);
        ASSERT_NO_FATAL_FAILURE(saveEntry(amount));
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    // The month's spending as the home shows it, once it shows `expected`.
    bool homeShows(double expected)
    {
        return waitFor(
            [&] {
                return billTab() && billTab()->loaded() && billTab()->monthData().totalSpend() == expected;
            },
            15000);
    }
    // A pull from the home, as the refresh on its bar starts one.
    void syncFromHome()
    {
        ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }, 20000));
        ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true), 30000));
    }

    RealServer real;
    std::map<QString, std::unique_ptr<Install>> installs;
    std::unique_ptr<DBProvider::Scope> installScope;
};

TEST_F(HouseholdFlowTest, TwoInstallationsShareABookThroughTheServer)
{
    const QString amy = QStringLiteral("amy@example.com");
    const QString bob = QStringLiteral("bob@example.com");

    // Amy's computer: register, then sign in again with the password.
    startOn(QStringLiteral("amy"));
    ASSERT_NO_FATAL_FAILURE(registerByPages(amy, QStringLiteral("Amy"), QStringLiteral("amy pass 1")));
    AccountManager::instance().onLogout();
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    ASSERT_NO_FATAL_FAILURE(signInByPages(amy, QStringLiteral("amy pass 1")));

    // A book "Home", chosen, with a bill typed into it.
    BookListPage *list = openBookList();
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(chooseAddOption(0));
    ASSERT_TRUE(onTop(Routes::kBookSubmit));
    auto *name = nav()->top()->content()->findChild<QLineEdit *>();
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Home"));
    tapOnTop(QStringLiteral("book_submit_save"));
    ASSERT_TRUE(onTop(Routes::kBookList)) << toasts.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseBook(list, QStringLiteral("Home")));
    const qint64 home = BookManager::instance().getCurrentBookId();
    ASSERT_GT(home, 0);
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount12_5()));
    ASSERT_TRUE(homeShows(12.5));

    // The invitation code, from the book's details.
    list = openBookList();
    ASSERT_TRUE(list);
    list->grid()->setFocus();
    list->grid()->setCurrentIndex(list->grid()->model()->index(rowNamed(list, QStringLiteral("Home")), 0));
    QTest::keyClick(list->grid(), Qt::Key_Menu);
    ASSERT_TRUE(onTop(Routes::kBookDetail));
    auto *members = find<QListView>(QStringLiteral("book_member_list"));
    ASSERT_TRUE(waitFor([&] { return members && members->model()->rowCount() >= 2; }));
    const QModelIndex inviteRow = members->model()->index(members->model()->rowCount() - 1, 0);
    QTest::mouseClick(members->viewport(), Qt::LeftButton, {}, members->visualRect(inviteRow).center());
    ASSERT_TRUE(waitFor([&] {
        auto *code = find<QLabel>(QStringLiteral("book_invite_code"));
        return code && code->text().trimmed().size() == 8;
    })) << topName().toStdString();
    const QString code = find<QLabel>(QStringLiteral("book_invite_code"))->text().trimmed();
    syncFromHome();

    // Bob's computer: his own files, his own account; he joins with the code.
    startOn(QStringLiteral("bob"));
    ASSERT_NO_FATAL_FAILURE(registerByPages(bob, QStringLiteral("Bob"), QStringLiteral("bob pass 1")));
    QPointer<BookListPage> joinedFrom = openBookList();
    ASSERT_TRUE(joinedFrom);
    ASSERT_NO_FATAL_FAILURE(chooseAddOption(2));
    ASSERT_TRUE(onTop(Routes::kJoinBook));
    type(QStringLiteral("join_book_code"), code);
    tapOnTop(QStringLiteral("join_book_lookup"));
    tapOnTop(QStringLiteral("join_book_confirm"));
    // Joined, the list he joined from is back on top and shows the book.
    ASSERT_TRUE(onTop(Routes::kBookList)) << toasts.join('|').toStdString();
    ASSERT_TRUE(joinedFrom && nav()->top()->content() == joinedFrom.data());
    ASSERT_NO_FATAL_FAILURE(chooseBook(joinedFrom, QStringLiteral("Home")));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), home);
    syncFromHome();
    ASSERT_TRUE(homeShows(12.5)) << "Amy's bill reached Bob";
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    ASSERT_TRUE(homeShows(42.5));
    syncFromHome();

    // Amy's computer again: Bob's bill arrives, the totals agree.
    startOn(QStringLiteral("amy"));
    ASSERT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), home);
    syncFromHome();
    EXPECT_TRUE(homeShows(42.5)) << billTab()->monthData().totalSpend();
}

// A bill tried out before registering takes the new user's own category: the
// server knows its id, a bill typed after registration in the same category
// shares it (one slice in the statistics), and her second computer reads it.
TEST_F(HouseholdFlowTest, ABillTriedOutBeforeRegisteringKeepsItsCategoryOnEveryDevice)
{
    const QString amy = QStringLiteral("amy@example.com");
    startOn(QStringLiteral("amy"));
    ASSERT_FALSE(AccountManager::instance().isSignedIn());
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    ASSERT_TRUE(homeShows(30));
    ASSERT_NO_FATAL_FAILURE(registerByPages(amy, QStringLiteral("Amy"), QStringLiteral("amy pass 1")));
    const QString uid = AccountManager::instance().getLoginUserId();
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount12_5()));
    syncFromHome();

    const std::vector<Json> onServer = real.bills(uid);
    ASSERT_EQ(onServer.size(), 2u);
    const QList<qint64> known = real.categoryIds(uid);
    for (const Json &b : onServer)
        EXPECT_TRUE(known.contains(b.value("cateid", qint64(0)))) << b.dump();
    EXPECT_EQ(onServer[0].value("cateid", qint64(0)), onServer[1].value("cateid", qint64(0)))
        << "one category, one slice";
    ASSERT_TRUE(homeShows(42.5));

    // Her second computer signs in and reads both bills under that category.
    startOn(QStringLiteral("amy-laptop"));
    ASSERT_NO_FATAL_FAILURE(signInByPages(amy, QStringLiteral("amy pass 1")));
    syncFromHome();
    ASSERT_TRUE(homeShows(42.5));
    for (const Json &b : onServer) {
        const auto here = awaitTask(LocalRecords::bill(b.value("id", qint64(0)), true, false));
        ASSERT_TRUE(here.ok() && here.value()) << b.dump();
        ASSERT_TRUE(here.value()->category) << "a category this device knows";
        EXPECT_EQ(here.value()->category->id.value_or(0), b.value("cateid", qint64(0)));
    }
}

// Tried out in Chinese, signed up in English: the bill in a shipped category
// has the same category in English, not "Other", and the bill in a category
// of the try-out's own keeps that category, made for her on the server.
TEST_F(HouseholdFlowTest, BillsTriedOutInChineseKeepTheirCategoriesAfterAnEnglishSignUp)
{
    // The try-out's catalogue is written in the language of the moment.
    LanguageManager::setCurrentLocale(AppLocale::of("zh", QStringLiteral("CN")));
    language = QStringLiteral("zh");
    country = QStringLiteral("CN");
    startOn(QStringLiteral("amy"));
    ASSERT_FALSE(AccountManager::instance().isSignedIn());
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount30()));
    ASSERT_NO_FATAL_FAILURE(addBillByKeys(amount12_5()));
    std::vector<Json> tried;
    ASSERT_TRUE(waitFor([&] {
        tried = awaitTask(DBProvider::db().run<std::vector<Json>>([](SqlConnection &c) {
            return c.rawQuery(
                QStringLiteral("SELECT id, cateid FROM user_bill WHERE userid = '' ORDER BY money"));
        }));
        return tried.size() == 2;
    }));
    // The 30 in the shipped "餐饮" of the try-out's catalogue, written in Chinese.
    const QString table = CategoryDao::kTable;
    const std::vector<Json> food
        = awaitTask(DBProvider::db().run<std::vector<Json>>([table](SqlConnection &c) {
              return c.rawQuery(QStringLiteral("SELECT id FROM ") + table
                      + QStringLiteral(" WHERE userid = ? AND bookid = -1 AND type = 0 AND name = ?"),
                  { BasePresenter::kLocalUserId, QStringLiteral("餐饮") });
          }));
    ASSERT_EQ(food.size(), 1u) << "the try-out's catalogue in Chinese";
    const qint64 foodId = food[0].value("id", qint64(0));
    const qint64 foodBill = tried[1].value("id", qint64(0));
    // The 12.5 in a category of the try-out's own, which no catalogue has.
    Category pets(0);
    pets.id = 990001;
    pets.name = QStringLiteral("宠物");
    pets.userid = BasePresenter::kLocalUserId;
    pets.bookId = -1;
    pets.icon = QStringLiteral("assets/catalogues/icons/other.svg");
    pets.editable = 1;
    pets.sort = 99;
    ASSERT_TRUE(awaitTask(CategoryDao().insertOrReplace(pets)));
    const qint64 petBill = tried[0].value("id", qint64(0));
    awaitTask(DBProvider::db().run<int>([petBill, foodBill, foodId](SqlConnection &c) {
        return c.rawUpdate(QStringLiteral("UPDATE user_bill SET cateid = 990001 WHERE id = ?"), { petBill })
            + c.rawUpdate(
                QStringLiteral("UPDATE user_bill SET cateid = ? WHERE id = ?"), { foodId, foodBill });
    }));

    // The interface in English, as the requests then say.
    LanguageManager::setCurrentLocale(AppLocale::of("en", QStringLiteral("US")));
    language = QStringLiteral("en");
    country = QStringLiteral("US");
    ASSERT_NO_FATAL_FAILURE(registerByPages(
        QStringLiteral("amy@example.com"), QStringLiteral("Amy"), QStringLiteral("amy pass 1")));
    const QString uid = AccountManager::instance().getLoginUserId();
    syncFromHome();
    const std::vector<Json> onServer = real.bills(uid);
    ASSERT_EQ(onServer.size(), 2u);
    const QList<qint64> known = real.categoryIds(uid);
    QMap<double, QString> shown; // money -> the bill's category name here
    for (const Json &b : onServer) {
        EXPECT_TRUE(known.contains(b.value("cateid", qint64(0)))) << b.dump();
        const auto here = awaitTask(LocalRecords::bill(b.value("id", qint64(0)), true, false));
        ASSERT_TRUE(here.ok() && here.value() && here.value()->category) << b.dump();
        shown.insert(b.value("money", 0.0), here.value()->category->name.value_or(QString()));
    }
    EXPECT_EQ(shown.value(30), QStringLiteral("Food & drink"));
    EXPECT_EQ(shown.value(12.5), QStringLiteral("宠物"));
}

} // namespace
