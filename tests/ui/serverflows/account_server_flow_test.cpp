// The profile's signed-in devices and deleting the account, reached from the
// wide home as a user reaches them, against dovane-server.
#include "core/account/account_presenter.h"
#include "generated/l10n/s.h"
#include "real_server_app_fixture.h"
#include "ui/account/account_info_page.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/login_record_manage_page.h"

#include <QLineEdit>
#include <QListView>

namespace {

// Drives the client's own pages against a running server and checks each outcome on both sides, in
// the UI state and in what the server stores or answers. The helpers walk from the home page to
// the profile and through account deletion, while others post bills and book memberships straight
// to the server. Tests call signUpAndStart first, which leaves the app signed in and `elsewhere`
// as a second sign-in of the same account. Requests made through `elsewhere` therefore act for the
// user whose pages are on screen.
class AccountServerFlowTest : public RealServerAppFixture {
protected:
    // From the wide home's user card.
    AccountInfoPage *openProfile()
    {
        QWidget *header = nullptr;
        // The predicate looks the header up again on each poll and keeps the pointer, so a header
        // that appears late or is disabled at first is still tapped only once it is enabled.
        if (!waitFor(
                [&] { return (header = find(QStringLiteral("left_side_header"))) && header->isEnabled(); }))
            return nullptr;
        tap(header);
        if (!onTopRoute(QStringLiteral("AccountInfoPage")))
            return nullptr;
        auto *page = qobject_cast<AccountInfoPage *>(nav()->top()->content());
        waitFor([&] { return page && page->loaded(); });
        return page;
    }
    // Through the profile, the risk page and the password page.
    void deleteByPassword()
    {
        // A failed ASSERT returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(openProfile()) << topName().toStdString();
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
        // The dialog's text is checked before confirming because the sign-in removal dialog has a
        // button with the same object name.
        ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::cancel_account_hint(); }));
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
        ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccoutnStep1")));
        ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
        ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccountByPwd")));
        auto *edit = qobject_cast<QLineEdit *>(onTop(QStringLiteral("delete_account_password")));
        ASSERT_TRUE(edit);
        edit->setFocus();
        QTest::keyClicks(edit, kPassword);
        QTest::keyClick(edit, Qt::Key_Return);
        // The held user becoming null marks the end of the deletion; until then the request may
        // still be running. On a timeout the collected toasts show what the app reported.
        ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }, 15000))
            << toasts.join('|').toStdString();
    }
    int pushBill(const RealServer::User &who, qint64 id, qint64 book, double money)
    {
        const Json bill { { "id", id }, { "bookid", book }, { "type", 0 }, { "money", money },
            { "time", 1765000000 }, { "assetid", -1 }, { "cateid", -1 }, { "userid", toStd(who.id) },
            { "remark", "lunch" }, { "createtime", 1 }, { "updatetime", 2 }, { "status", 2 } };
        // The bill is encoded twice: the array becomes a JSON string inside `changelist`, and the
        // object around it is dumped to text again for the `v` parameter.
        const Json v { { "bills",
            Json { { "changelist", dumpJsonText(Json::array({ bill })).toStdString() } } } };
        return real.ask(who, QStringLiteral("bill/syncall"), { { "v", dumpJsonText(v) } });
    }
    void join(const RealServer::User &who, qint64 book, const RealServer::User &owner)
    {
        // The owner has to ask for the code first; the joining user then hands the same `v` back.
        // If the reply lacked it, an empty string would be sent.
        Json invite;
        ASSERT_EQ(real.ask(owner, QStringLiteral("book/invitecode"), { { "bookid", QString::number(book) } },
                      &invite),
            200);
        ASSERT_EQ(real.ask(who, QStringLiteral("book/addbycode"),
                      { { "v", QString::fromStdString(invite.value("v", std::string())) } }),
            200);
    }
};

TEST_F(AccountServerFlowTest, TheOtherSignInIsRemovedFromTheDevicesListAndEndsThere)
{
    const QString amy = QStringLiteral("amy@example.com");
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(amy));
    ASSERT_TRUE(openProfile()) << topName().toStdString();
    // The address is how she signs in here, so the page offers no e-mail to bind or unbind.
    EXPECT_EQ(AccountRules::heldUser()->platform, User::Email);
    EXPECT_EQ(AccountRules::heldUser()->email, amy);
    EXPECT_FALSE(onTop(QStringLiteral("account_bind_row_%1").arg(User::Email)));

    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_devices_row")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("LoginRecordManagePage")));
    auto *devices = qobject_cast<LoginRecordManagePage *>(nav()->top()->content());
    ASSERT_TRUE(devices);
    ASSERT_TRUE(waitFor([&] { return !devices->loading(); }));
    // This sign-in, newest, first; the registration's below it.
    ASSERT_EQ(devices->model()->rowCount(), 2);
    EXPECT_TRUE(devices->model()->index(0, 0).data(LoginRecordModel::CurrentRole).toBool());
    EXPECT_FALSE(devices->model()->index(1, 0).data(LoginRecordModel::CurrentRole).toBool());
    // Kept so that the check after the removal can tell which row stayed; a count of 1 alone would
    // also fit the wrong row having gone.
    const qint64 thisOne = devices->model()->records()[0].id;

    // Nothing to remove on this device's row.
    QListView *list = devices->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        LoginRecordDelegate::buttonRect(list->visualRect(devices->model()->index(0, 0))).center());
    // Nothing is expected to happen, so there is no condition to wait for; events are pumped to
    // give a page or dialog the chance to show.
    pumpEvents(20);
    EXPECT_EQ(topName(), QStringLiteral("LoginRecordManagePage"));

    // Shows that the other sign-in works beforehand, so the 40005 after the removal can be put
    // down to it.
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("account/loginrecords2")), 200);
    list->setFocus();
    list->setCurrentIndex(devices->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::login_record_delete_confirm_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return devices->model()->rowCount() == 1; })) << toasts.join('|').toStdString();
    EXPECT_EQ(devices->model()->records()[0].id, thisOne);
    // The other device is signed out, this one is not.
    EXPECT_EQ(real.ask(elsewhere, QStringLiteral("account/loginrecords2")), 40005);
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
}

TEST_F(AccountServerFlowTest, DeletingByPasswordErasesTheUsersRowsOnTheServerAndSignsOut)
{
    const QString amy = QStringLiteral("amy@example.com");
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(amy));
    // Something of hers on the server: a card, and her default book's categories.
    const Json card { { "id", -1 }, { "type", 0 }, { "cardno", "6222021234567890" }, { "bank", "ICBC" },
        { "owner", "Amy" } };
    ASSERT_EQ(real.ask(elsewhere, QStringLiteral("usercard/submit"), { { "v", dumpJsonText(card) } }), 200);
    const int before = real.ownRows(userId);
    // Guards the final count of 0, which would prove nothing if she had had no rows to begin with.
    ASSERT_GT(before, 3);

    ASSERT_TRUE(openProfile()) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::cancel_account_hint(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccoutnStep1")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccountByPwd")));
    // The steps are written out here instead of using deleteByPassword, because the page itself is
    // needed to see when the failed attempt has ended.
    auto *page = qobject_cast<DeleteAccountByPwd *>(nav()->top()->content());
    ASSERT_TRUE(page);
    auto *edit = qobject_cast<QLineEdit *>(onTop(QStringLiteral("delete_account_password")));
    ASSERT_TRUE(edit);

    // A wrong password: the server says so, nothing is erased.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("not her password"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Both conditions matter: the toast shows that the refusal arrived, and inProgress() turning
    // false that the page is done with the first attempt before the second is typed.
    ASSERT_TRUE(waitFor([&] { return !toasts.isEmpty() && !page->inProgress(); }, 15000));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(real.ownRows(userId), before);

    // keyClicks adds to what the field holds, so the wrong password must go first. With the toasts
    // cleared as well, a failure message below shows only the second attempt's.
    edit->clear();
    toasts.clear();
    QTest::keyClicks(edit, kPassword);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }, 15000))
        << toasts.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << "on top: " << topName().toStdString();
    EXPECT_EQ(real.ownRows(userId), 0);
    // The address signs in no more.
    EXPECT_FALSE(awaitTask(LoginPresenter().login(amy, kPassword), 30000));
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
}

} // namespace

namespace {

// Her own book goes with her, members' bills too; her bills in Bob's book
// leave it for everyone; Bob keeps his book, his bills and his pictures.
TEST_F(AccountServerFlowTest, DeletingErasesEveryRowAndFileOfHersAndTheBooksSheOwns)
{
    const QString amy = QStringLiteral("amy@example.com");
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(amy));
    const RealServer::User bob
        = real.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"));
    ASSERT_FALSE(bob.id.isEmpty());
    const qint64 family = real.createBook(elsewhere, QStringLiteral("家庭"));
    const qint64 bobs = real.createBook(bob, QStringLiteral("Bob"));
    ASSERT_GT(family, 0);
    ASSERT_GT(bobs, 0);
    // Each joins the other's book, so both books hold bills from an owner and from a guest.
    ASSERT_NO_FATAL_FAILURE(join(bob, family, elsewhere));
    ASSERT_NO_FATAL_FAILURE(join(elsewhere, bobs, bob));
    // Only the last bill should survive: the first three lie in books of hers, -1 being the
    // default book, and the fourth is her own in Bob's. The ids fit qint64 but exceed 2^53; passed
    // through a double, all five would round to the same number.
    const struct {
        const RealServer::User *by;
        qint64 id;
        qint64 book;
    } bills[] = { { &elsewhere, 7000000000000000001, -1 }, { &elsewhere, 7000000000000000002, family },
        { &bob, 7000000000000000003, family }, { &elsewhere, 7000000000000000004, bobs },
        { &bob, 7000000000000000005, bobs } };
    for (const auto &b : bills)
        ASSERT_EQ(pushBill(*b.by, b.id, b.book, 12.5), 200) << b.id;
    ASSERT_TRUE(real.storeFile(elsewhere, QStringLiteral("bill/amy-1.png")));
    ASSERT_TRUE(real.storeFile(elsewhere, QStringLiteral("avatar/amy.png")));
    ASSERT_TRUE(real.storeFile(bob, QStringLiteral("bill/bob-1.png")));
    ASSERT_EQ(real.storedFileCount(), 3);
    // Makes sure the search finds something while she exists, or the empty result after the
    // deletion would mean nothing.
    ASSERT_FALSE(real.traces(userId, amy).isEmpty());
    // Her devices: what each pulled and pushed is kept under its token.
    const QStringList devices = real.tokenDigests(userId);
    ASSERT_FALSE(devices.isEmpty());

    ASSERT_NO_FATAL_FAILURE(deleteByPassword());

    EXPECT_EQ(real.traces(userId, amy, devices), QStringList());
    // Of the three files stored, two were hers, which leaves Bob's one.
    EXPECT_EQ(real.storedFileCount(), 1);
    // Bob sees his own books alone (his default book and his book), with his own bill.
    Json books;
    ASSERT_EQ(real.ask(bob, QStringLiteral("book/list"), {}, &books), 200);
    ASSERT_EQ(books["list"].size(), 2u);
    // The fallback of 0 matches neither expected id, so a missing field fails too. As -1 is the
    // default book for her as well as for him, the owner is compared next.
    EXPECT_EQ(books["list"][0].value("bookid", qint64(0)), -1);
    EXPECT_EQ(books["list"][0].value("userid", std::string()), bob.id.toStdString());
    EXPECT_EQ(books["list"][1].value("bookid", qint64(0)), bobs);
    const std::vector<Json> left = real.bills(bob.id);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].value("id", qint64(0)), 7000000000000000005);
    // 12.5 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(left[0].value("money", 0.0), 12.5);
    // His devices hear that her bill left his book.
    Json pulled;
    ASSERT_EQ(real.ask(bob, QStringLiteral("syncv2/pull"),
                  { { "bookid", QString::number(bobs) }, { "lasttimes", QStringLiteral("{}") } }, &pulled),
        200);
    // Searches the whole reply as text, so the check doesn't depend on where the pull lists the
    // id.
    EXPECT_NE(dumpJsonText(pulled).indexOf(QStringLiteral("7000000000000000004")), -1)
        << dumpJsonText(pulled).toStdString();
}

} // namespace
