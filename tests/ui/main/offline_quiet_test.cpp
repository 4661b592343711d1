// The app through its own start-up with no server to reach: work the user did
// not ask for says nothing, what the user asked for says it once.
#include "app_flow_fixture.h"
#include "bean/asset_type.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/network/api_environment.h"
#include "core/network/request_origin.h"
#include "generated/l10n/s.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/budget/full_budget_widget.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/v2/setting_pages_v2.h"
#include "ui/toast/toast_overlay.h"
#include "ui/widget/dv_process_button.h"

#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Every toast the window's toast layer puts up, in order.
class ToastLog : public QObject {
public:
    QStringList texts;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // ChildAdded arrives while the child may still be under construction, when its object name
        // is not set yet. The check is therefore queued until control returns to the event loop,
        // and the QPointer covers a bubble deleted in between.
        if (e->type() == QEvent::ChildAdded)
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()))
                // Named once the bubble is built.
                QMetaObject::invokeMethod(
                    this,
                    [this, bubble = QPointer<QWidget>(w)] {
                        if (bubble && bubble->objectName() == QStringLiteral("toast"))
                            texts << bubble->accessibleName();
                    },
                    Qt::QueuedConnection);
        // False lets the event go on to the toast layer; the log just watches.
        return false;
    }
};

// Starts the app against a stopped server with the toast log attached. Several tests clear
// NetworkStatus before an action and wait for it to turn offline again, which shows that a request
// was tried and failed; silence without that wait would prove little.
class OfflineQuietTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        seedCategories();
        // The request layer's toasts go to the window's toast layer, as the shipped wiring sends them.
        ApiEnvironment env = ApiEnvironment::current();
        // Just the toast hook is replaced; the copy keeps the other settings of the current
        // environment.
        env.toast = [](const QString &text) { toast(text); };
        ApiEnvironment::install(env);
        // This user never synchronised on this device, whatever ran before in the process.
        DataSyncerV2::instance().reset();
    }
    void TearDown() override
    {
        // The offline flag sits in a process-wide object and these tests can end with it set, so
        // it is cleared before the next test starts.
        NetworkStatus::instance().setOffline(false);
        AppFlowFixture::TearDown();
    }
    // Order matters: the address is read while the server still runs, the server stops before the
    // app starts so that the first requests already fail, and the log is attached last, once the
    // window's toast layer can be looked up. A callback that does nothing leaves the account as
    // SetUp made it.
    void startOffline(std::function<void()> account)
    {
        // The address stays; nothing listens there any more.
        host = server.baseUrl();
        server.stop();
        startApp(QSize(1400, 800), std::move(account));
        ASSERT_TRUE(ToastOverlay::main());
        ToastOverlay::main()->installEventFilter(&log);
    }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }
    // Gives an empty string while the card is absent or hidden, so a caller waiting for a text
    // also waits for the card to be visible.
    QString syncCardText() const
    {
        auto *status = find<QLabel>(QStringLiteral("sync_entry_status"));
        return status && status->isVisibleTo(window.get()) ? status->text() : QString();
    }
    bool layoutIs(HomeLayoutChoice::Kind kind)
    {
        return waitFor([&] {
            auto *home = window->findChild<HomePage *>();
            return home && home->layoutChoice().kind == kind;
        });
    }

    ToastLog log;
};

TEST_F(OfflineQuietTest, SyncSavesMonthSwitchesAndResizesSayNothingAndTheSyncCardShowsOffline)
{
    ASSERT_NO_FATAL_FAILURE(startOffline(heldAccount()));
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    ASSERT_TRUE(waitFor([] { return NetworkStatus::instance().offline(); }))
        << "the start-up's requests failed";

    // A bill saved offline is kept; its push fails quietly.
    NetworkStatus::instance().setOffline(false);
    // The flag was cleared just above, so the offline reading awaited after the save comes from a
    // request that failed later than the start-up wait.
    tap(find(QStringLiteral("add_transaction_button")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(
        waitFor([&] { return billMoney(desktopHome()->billList()->model()) == QList<double> { 12.5 }; }));
    ASSERT_TRUE(waitFor([] { return NetworkStatus::instance().offline(); })) << "the push after the save";

    // Another month, and a trip to the narrow layout and back.
    homeTimeProvider().set(DateFilter::create(2020, 3));
    ASSERT_TRUE(waitFor([&] { return billMoney(desktopHome()->billList()->model()).isEmpty(); }));
    window->resize(700, 800);
    ASSERT_TRUE(layoutIs(HomeLayoutChoice::Kind::Mobile));
    // The narrow home's sync card says what the failed synchronisation did not toast.
    EXPECT_TRUE(waitFor([&] { return syncCardText() == S::sync_offline(); })) << syncCardText().toStdString();
    window->resize(1400, 800);
    ASSERT_TRUE(layoutIs(HomeLayoutChoice::Kind::Desktop));
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    // The log records through queued calls; this gives them a turn before the list is checked for
    // emptiness.
    pumpEvents(20);
    EXPECT_TRUE(log.texts.isEmpty()) << log.texts.join(QStringLiteral(" | ")).toStdString();
}

// The same offline start, but signed out: the base set-up runs first and the local account state
// is cleared after it, so these tests pass startOffline a callback that does nothing.
class OfflineSignInTest : public OfflineQuietTest {
protected:
    void SetUp() override
    {
        OfflineQuietTest::SetUp();
        signOutLocally();
        AccountManager::resetForTest();
    }
    void signIn()
    {
        Route *top = nav()->top();
        for (const auto &[name, text] : { std::pair { "login_email_input", "amy@example.com" },
                 std::pair { "login_password_input", "secret" } }) {
            auto *edit = top->findChild<QLineEdit *>(QString::fromLatin1(name));
            ASSERT_TRUE(edit) << name;
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        tap(top->findChild<QWidget *>(QStringLiteral("login_submit_button")));
    }
};

// No server at the address: the page says so in place, naming the address,
// with the way to the location choice; no toast, and pressing again adds nothing.
TEST_F(OfflineSignInTest, ASignInWithNoServerSaysInThePageWhichAddressDidNotAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startOffline([] {}));
    // The start-up's own requests fail first: one failing late would take the
    // page offline again after the press below and swallow it.
    ASSERT_TRUE(waitFor([] { return NetworkStatus::instance().offline(); }))
        << "the start-up's requests failed";
    NamedRoutes::push(Routes::kLoginV2);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kLoginV2; }));
    pumpEvents(20);
    // Collects the notices that have text; an idle one may sit in the page with an empty text.
    // Comparing with a one-element list also catches the same message shown twice.
    const auto notices = [&] {
        QStringList shown;
        for (auto *n : nav()->top()->findChildren<ServerUnreachableNotice *>())
            if (!n->text().isEmpty())
                shown << n->text();
        return shown;
    };
    const QString message = S::login_server_unreachable(host);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // An earlier failure left the page offline, which would swallow this press. Clearing the
        // flag also makes the wait after signIn see this press's failure and not the old one.
        NetworkStatus::instance().setOffline(false);
        ASSERT_TRUE(waitFor([&] {
            auto *b = nav()->top()->findChild<QWidget *>(QStringLiteral("login_submit_button"));
            return b && b->isEnabled();
        }));
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_TRUE(waitFor([] { return NetworkStatus::instance().offline(); }));
        ASSERT_TRUE(waitFor([&] { return notices() == QStringList { message }; }))
            << notices().join(' ').toStdString();
    }
    // Without this the comparison above could pass with a message that leaves the address out,
    // since the expected text comes from the same string table.
    EXPECT_TRUE(message.contains(host)) << host.toStdString();
    EXPECT_TRUE(nav()->top()->findChild<QWidget *>(QStringLiteral("login_server_change")));
    pumpEvents(20);
    EXPECT_TRUE(log.texts.isEmpty()) << log.texts.join(' ').toStdString();
    EXPECT_EQ(topName(), Routes::kLoginV2);
}

// Registration's first request, the code, says it the same way.
TEST_F(OfflineSignInTest, ACodeForRegistrationWithNoServerSaysItInThePage)
{
    ASSERT_NO_FATAL_FAILURE(startOffline([] {}));
    NamedRoutes::push(Routes::kRegisterVerifyV2, { { QStringLiteral("mode"), 0 } });
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRegisterVerifyV2; }));
    pumpEvents(20);
    auto *account = nav()->top()->findChild<QLineEdit *>(QStringLiteral("verify_account_input"));
    ASSERT_TRUE(account);
    account->setFocus();
    QTest::keyClicks(account, QStringLiteral("neo@example.com"));
    tap(nav()->top()->findChild<QWidget *>(QStringLiteral("verify_get_code_button")));
    // The notice widget is expected in the page before any failure is shown, so the pointer is
    // taken once and the wait below is for its text.
    auto *notice = nav()->top()->findChild<ServerUnreachableNotice *>();
    ASSERT_TRUE(notice);
    ASSERT_TRUE(waitFor([&] { return notice->text() == S::login_server_unreachable(host); }))
        << notice->text().toStdString();
    pumpEvents(20);
    EXPECT_TRUE(log.texts.isEmpty()) << log.texts.join(' ').toStdString();
}

} // namespace

// Writes that must reach the server first, as the app opens them, with no
// server at the address: each says once, in its page, that it needs the
// server and which address did not answer; no toast goes over the page.
class OfflineWriteTest : public OfflineQuietTest {
protected:
    // One write to try: how to open its page and how to attempt the save. The save runs twice on
    // the same page, so it must cope with the fields and edits the first attempt left.
    struct Case {
        const char *name;
        RouteName route;
        QVariantMap args;
        // On the page on top: the steps of a save, ending with its press.
        std::function<void(QWidget *page)> save;
    };

    // Typing over the selection replaces what is there, so a second attempt gives 12.5 again and
    // not 12.512.5. The wait covers fields the page builds late; a timeout ends just this helper,
    // hence the ASSERT_NO_FATAL_FAILURE at its calls.
    void typeInto(QWidget *page, const char *field, const QString &text)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return (edit = page->findChild<QLineEdit *>(QString::fromLatin1(field)));
        })) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The texts of the page's notices that are shown.
    static QStringList notices(QWidget *page)
    {
        QStringList shown;
        for (auto *n : page->findChildren<ServerUnreachableNotice *>())
            if (!n->text().isEmpty())
                shown << n->text();
        return shown;
    }
    static AssetType cash()
    {
        AssetType t;
        t.type = 1;
        t.stype = 11;
        t.name = QStringLiteral("Cash");
        t.icon = QStringLiteral("ic_x");
        t.c = QStringLiteral("#123456");
        return t;
    }
    // Confirms the dialog on top with its button.
    void confirmDialog(const QString &name)
    {
        // The name is awaited first; otherwise the button could be looked for in the page below
        // the dialog.
        ASSERT_TRUE(waitFor([&] { return topName() == name; })) << topName().toStdString();
        QWidget *confirm = nav()->top()->findChild<QWidget *>(QStringLiteral("confirm_delete_button"));
        ASSERT_TRUE(confirm);
        tap(confirm);
    }
};

TEST_F(OfflineWriteTest, AWriteThatNeedsTheServerSaysSoOnceInItsPageNamingTheAddress)
{
    const Case cases[] = {
        { "new category", Routes::kCategorySubmit, { { QStringLiteral("bookId"), kBook } },
            [this](QWidget *page) {
                ASSERT_NO_FATAL_FAILURE(typeInto(page, "category_name_input", QStringLiteral("Books")));
                tap(page->findChild<QWidget *>(QStringLiteral("category_submit_save")));
            } },
        { "budget", Routes::kBudgetManage, {},
            [this](QWidget *page) {
                auto *budget = qobject_cast<BudgetManagePage *>(page);
                ASSERT_TRUE(budget);
                // On the second press the failed save may have left the edit in place, so the
                // amount is entered only if nothing is edited yet.
                if (!budget->edited()) {
                    ASSERT_TRUE(
                        waitFor([&] { return budget->fullCard() && budget->fullCard()->isVisible(); }));
                    tap(budget->fullCard());
                    QLineEdit *edit = nullptr;
                    // The content check leaves out line edits of the budget page itself: the
                    // amount goes into whatever opened above it.
                    ASSERT_TRUE(waitFor([&] {
                        return nav()->top() != nullptr && nav()->top()->content() != page
                            && (edit = nav()->top()->findChild<QLineEdit *>());
                    }));
                    edit->setFocus();
                    QTest::keyClicks(edit, QStringLiteral("800"));
                    QTest::keyClick(edit, Qt::Key_Return);
                    ASSERT_TRUE(waitFor([&] { return budget->edited(); }));
                }
                ASSERT_TRUE(waitFor([&] { return budget->saveButton()->isVisible() && !budget->saving(); }));
                tap(budget->saveButton());
            } },
        { "base currency", Routes::kMultiCurrencySettingV2, {},
            [this](QWidget *page) {
                auto *currencies = qobject_cast<MultiCurrencySettingPageV2 *>(page);
                ASSERT_TRUE(currencies);
                // Not awaited: the task opens a dialog that the next line confirms, and waiting
                // here would hold that line back.
                fireAndForget(currencies->switchBase(QStringLiteral("USD")), "test base currency");
                ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("base_currency_change_dialog")));
            } },
        { "new account", Routes::kSubmitAssetCommonWidget,
            { { QStringLiteral("assetType"), QVariant::fromValue(cash()) } },
            [this](QWidget *page) {
                ASSERT_NO_FATAL_FAILURE(typeInto(page, "asset_name_input", QStringLiteral("Wallet")));
                ASSERT_NO_FATAL_FAILURE(typeInto(page, "asset_money_input", QStringLiteral("12.5")));
                tap(page->findChild<QWidget *>(QStringLiteral("asset_save_button")));
            } },
    };
    ASSERT_NO_FATAL_FAILURE(startOffline(heldAccount()));
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NamedRoutes::push(c.route, c.args);
        ASSERT_TRUE(waitFor([&] { return topName() == c.route; })) << topName().toStdString();
        // Becomes null when the page is deleted, which lets the waits below tell a page that
        // closed from one that stayed.
        QPointer<QWidget> page = nav()->top()->content();
        const QString message = S::server_needed_unreachable(host);
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(press);
            NetworkStatus::instance().setOffline(false);
            ASSERT_NO_FATAL_FAILURE(c.save(page));
            ASSERT_TRUE(waitFor([&] { return page && notices(page) == QStringList { message }; }))
                << (page ? notices(page).join(' ').toStdString() : "the page closed");
            // The base currency case opens a dialog over the page; the next press must not start
            // until the page is on top again.
            ASSERT_TRUE(waitFor([&] { return nav()->top()->content() == page; })) << topName().toStdString();
        }
        EXPECT_TRUE(message.contains(host)) << host.toStdString();
        shot(QStringLiteral("server_needed_%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        pumpEvents(20);
        EXPECT_TRUE(log.texts.isEmpty()) << log.texts.join(QStringLiteral(" | ")).toStdString();
        // One case's toasts must not fail the cases after it.
        log.texts.clear();
        nav()->popUntilNamed(QStringLiteral("/"));
        // The page may outlive the pop for a while; waiting for the pointer to clear starts the
        // next case with the old page gone.
        ASSERT_TRUE(waitFor([&] { return !page; }));
    }
}
