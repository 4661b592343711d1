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

class AccountServerFlowTest : public RealServerAppFixture {
protected:
    // From the wide home's user card.
    AccountInfoPage *openProfile()
    {
        QWidget *header = nullptr;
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
    const qint64 thisOne = devices->model()->records()[0].id;

    // Nothing to remove on this device's row.
    QListView *list = devices->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        LoginRecordDelegate::buttonRect(list->visualRect(devices->model()->index(0, 0))).center());
    pumpEvents(20);
    EXPECT_EQ(topName(), QStringLiteral("LoginRecordManagePage"));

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
    ASSERT_GT(before, 3);

    ASSERT_TRUE(openProfile()) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::cancel_account_hint(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccoutnStep1")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("DeleteAccountByPwd")));
    auto *page = qobject_cast<DeleteAccountByPwd *>(nav()->top()->content());
    ASSERT_TRUE(page);
    auto *edit = qobject_cast<QLineEdit *>(onTop(QStringLiteral("delete_account_password")));
    ASSERT_TRUE(edit);

    // A wrong password: the server says so, nothing is erased.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("not her password"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !toasts.isEmpty() && !page->inProgress(); }, 15000));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(real.ownRows(userId), before);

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
