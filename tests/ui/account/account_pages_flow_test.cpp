// The profile, its bindings, the signed-in devices and deleting the account,
// reached from the home as a user reaches them, against the stand-in.
#include "account_app_fixture.h"
#include "core/routes/route_names.h"

#include "common/deploy/security.h"
#include "core/account/account_presenter.h"
#include "core/login/we_chat_auth_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_info_page.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/login_record_manage_page.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/v2/components/dialog_v2.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The profile most tests here start from. The empty "email" and "weixinid" count as not bound, so
// the phone is the account's only way in. "platform" 2 is the same number as in the phone row's
// name, "account_bind_row_2".
const Json kPhoneOnly { { "platform", 2 }, { "phone", "13800000000" }, { "email", "" }, { "weixinid", "" },
    { "name", "Amy" }, { "time", 1700000000 } };

class AccountPagesFlowTest : public AccountAppFixture {
protected:
    // From the wide home's user card, as a user opens it.
    AccountInfoPage *openProfile()
    {
        // Assigned inside the polled lambda, so the pointer found by the last poll is the one
        // tapped afterwards. A header that exists but is still disabled keeps the wait going.
        QWidget *header = nullptr;
        if (!waitFor(
                [&] { return (header = find(QStringLiteral("left_side_header"))) && header->isEnabled(); }))
            return nullptr;
        tap(header);
        if (!waitFor([&] { return topName() == Routes::kAccountInfo; }))
            return nullptr;
        // A content of another type casts to null, which callers assert on. The result of the load
        // wait is not passed on: a page that is still loading when the time is up is returned like
        // a loaded one.
        auto *page = qobject_cast<AccountInfoPage *>(nav()->top()->content());
        waitFor([&] { return page && page->loaded(); });
        return page;
    }
    QWidget *onTop(const QString &name) const
    {
        // Only the top route is searched. While a dialog is open its buttons are found and the
        // rows of the page under it are not, which is what lets several dialogs share names such
        // as "confirm_delete_button".
        Route *top = nav()->top();
        return top ? top->findChild<QWidget *>(name) : nullptr;
    }
    void tapOnTop(const QString &name)
    {
        // ASSERT leaves only this helper, not the test that called it. Callers therefore wrap the
        // call in ASSERT_NO_FATAL_FAILURE, or they would go on after a tap that never happened.
        ASSERT_TRUE(waitFor([&] { return onTop(name) && onTop(name)->isVisible(); }))
            << name.toStdString() << " on " << topName().toStdString();
        QWidget *w = onTop(name);
        // Clicks near the left edge at half the height, whatever the width of the row: a row 56
        // pixels high is hit at (30, 28).
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, w->height() / 2));
    }
    QString dialogMessage() const
    {
        // Empty while no dialog is on top, so a wait comparing it with an expected text simply
        // polls until the dialog opens.
        auto *l = qobject_cast<QLabel *>(onTop(QStringLiteral("dialog_v2_message")));
        return l ? l->text() : QString();
    }
    QString rowValue(int kind) const
    {
        // The number of the sign-in kind is part of the row's name: User::WeChat gives
        // "account_bind_row_7".
        QWidget *row = onTop(QStringLiteral("account_bind_row_%1").arg(kind));
        // A text of its own rather than an empty string, so a failure message tells a missing row
        // from a row without text.
        if (!row)
            return QStringLiteral("(no row)");
        QStringList texts;
        // All labels of the row are joined, so a contains() check finds the value without knowing
        // which label carries it.
        for (QLabel *l : row->findChildren<QLabel *>())
            texts << l->text();
        return texts.join(u'|');
    }
    // Counts every request recorded for the path, so expected numbers add up over a test. The path
    // starts with a slash here, while last() is given it without one.
    int requests(const char *path) const { return int(server.requestsTo(path).size()); }
};

// The same row is tapped twice, before and after an e-mail address is bound, and the two dialogs
// must differ: the first only informs, the second leads to a request.
TEST_F(AccountPagesFlowTest, ThePhoneOfAPhoneOnlyAccountCannotBeUnboundAndAnEmailCanOnceBound)
{
    // The avatar, served as the image host would.
    QImage picture(160, 160, QImage::Format_ARGB32);
    picture.fill(QColor(0x5B, 0x8D, 0xEF));
    // The picture is encoded in memory, so the test needs no image file. QBuffer writes into `png`
    // directly, which is complete once save() returns.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The handler runs later, when the app asks for the picture, and so holds its own copy of the
    // bytes. The content type is set by hand because the response is built as text.
    server.route("/avatar.png", [png](const PeerRequest &) {
        PeerResponse r = PeerResponse::text(png);
        r.contentType = "image/png";
        return r;
    });
    Json profile = kPhoneOnly;
    profile["avatar"] = toStd(server.baseUrl() + QStringLiteral("/avatar.png"));
    ASSERT_NO_FATAL_FAILURE(start(profile));
    AccountInfoPage *page = openProfile();
    ASSERT_TRUE(page) << topName().toStdString();
    EXPECT_TRUE(onTop(QStringLiteral("account_bind_row_2")));
    EXPECT_TRUE(rowValue(User::Email).contains(S::bind_not())) << rowValue(User::Email).toStdString();
    EXPECT_TRUE(rowValue(User::Phone).contains(QStringLiteral("13800000000")));
    // The row of the account signed in with names it, not the sign-up action.
    QWidget *accountRow = onTop(QStringLiteral("account_register_row"));
    ASSERT_TRUE(accountRow);
    QStringList accountTexts;
    for (QLabel *l : accountRow->findChildren<QLabel *>())
        accountTexts << l->text();
    // The whole list is compared, not searched: one label more, or the two in another order, fails
    // the check.
    EXPECT_EQ(accountTexts, QStringList({ QStringLiteral("Account"), QStringLiteral("13800000000") }));
    // Lets pending events and painting run before the picture is taken.
    pumpEvents(50);
    shot(QStringLiteral("account_page.png"));

    // The only way in: a "Got it" and nothing sent.
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_bind_row_2")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::unbind_phone_not_other_bind(); }))
        << dialogMessage().toStdString();
    // Without a cancel button the dialog offers no choice, which sets it apart from the
    // confirmation further down.
    EXPECT_FALSE(onTop(QStringLiteral("dialog_v2_cancel_button")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // The count is taken only after the dialog has closed, since a request caused by its button
    // could not have gone out before the tap.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAccountInfo; }));
    EXPECT_EQ(requests("/account/unbind"), 0);

    // With an e-mail address bound as well, the phone can go.
    Json withMail = accounts->profile(uid);
    withMail["email"] = "amy@example.com";
    accounts->setProfile(uid, withMail);
    awaitTask(AccountManager::instance().updateInfo(withMail));
    // The row follows the held user while the page stays open, and the next tap must wait for
    // that: tapped earlier, the row could still act on the phone-only state.
    ASSERT_TRUE(waitFor([&] { return rowValue(User::Email).contains(QStringLiteral("amy@example.com")); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_bind_row_2")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::unbind_phone_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // Exactly one in the whole test, which confirms again that the first dialog sent nothing.
    ASSERT_TRUE(waitFor([&] { return requests("/account/unbind") == 1; }));
    EXPECT_TRUE(waitFor([&] { return !onTop(QStringLiteral("account_bind_row_2")); }))
        << "the phone row goes with the number";
    // The page's own view and the held user are checked separately. For the user, a missing phone
    // and an empty one count as the same.
    EXPECT_FALSE(page->binding(User::Phone));
    EXPECT_EQ(AccountRules::heldUser()->phone.value_or(QString()), QString());
}

TEST_F(AccountPagesFlowTest, WeChatIsBoundThroughTheQrPageUnlessAnotherAccountHasIt)
{
    accounts->setProfile(QStringLiteral("other"), Json { { "weixinid", "wx-taken" } });
    ASSERT_NO_FATAL_FAILURE(start(kPhoneOnly));
    ASSERT_TRUE(openProfile());
    // The QR page as WeChat would answer it: the code, and the state it was given.
    static QString nextCode;
    // The lambda captures nothing and reads the static `nextCode` instead. Captures of a coroutine
    // lambda live in the lambda object, not in the coroutine's frame, and the static also lets the
    // test change the code between two attempts without setting a new runner.
    WeChatAuthHelper::setDefaultQrPageRunner(
        [](QString url, QString) -> QCoro::Task<std::optional<QStringList>> {
            // Everything from the first '#' on is cut off before the query is read:
            // "page?state=ab#tail" gives "ab". The answer lists the code first and the state
            // second.
            const QString state
                = QUrlQuery(QUrl(url.section(u'#', 0, 0))).queryItemValue(QStringLiteral("state"));
            co_return QStringList { nextCode, state };
        });
    nextCode = QStringLiteral("wx-taken");
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_bind_row_7")));
    // The refusal arrives as a dialog of its own, which has to be confirmed before the row can be
    // tapped again.
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == QStringLiteral("该微信已绑定其他账号"); }))
        << dialogMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAccountInfo; }));
    // The refused attempt must leave no trace in the row, or the success below would prove
    // nothing.
    EXPECT_TRUE(rowValue(User::WeChat).contains(S::bind_not()));

    nextCode = QStringLiteral("wx-new");
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_bind_row_7")));
    ASSERT_TRUE(waitFor([&] { return rowValue(User::WeChat).contains(S::bind_has()); }))
        << rowValue(User::WeChat).toStdString();
    // Read only after the row has changed, so the last request is surely that of the second
    // attempt and not the refused one.
    EXPECT_EQ(last("account/bindwx").formField(QStringLiteral("wxcode")), QStringLiteral("wx-new"));

    // Unbinding asks first; the server's user comes back without it.
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_bind_row_7")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::unbind_weixin_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // Unlike the phone row in the test above, the WeChat row stays after unbinding and goes back
    // to "not bound".
    ASSERT_TRUE(waitFor([&] { return rowValue(User::WeChat).contains(S::bind_not()); }));
    // The kind is sent as its number, the same 7 as in the row's name.
    EXPECT_EQ(last("account/unbind").formField(QStringLiteral("pt")), QStringLiteral("7"));
}

TEST_F(AccountPagesFlowTest, TheNicknameIsSentTrimmedAndAnUnchangedOneSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(kPhoneOnly));
    AccountInfoPage *page = openProfile();
    ASSERT_TRUE(page);
    // The handler is called directly with the name the profile already has. The short pump gives a
    // wrongly sent request time to reach the server before the count.
    page->onSetName(QStringLiteral("Amy"));
    pumpEvents(20);
    EXPECT_EQ(requests("/user/update"), 0);
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_nickname_row")));
    QLineEdit *edit = nullptr;
    // Looked up afresh on each poll, because the dialog with the field opens only after the tap.
    ASSERT_TRUE(waitFor([&] {
        Route *top = nav()->top();
        edit = top ? top->findChild<QLineEdit *>() : nullptr;
        return edit && edit->isVisible();
    }));
    // Typing then replaces whatever the field holds; without the selection the new name would be
    // added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("  Bea "));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return requests("/user/update") == 1; }));
    // Only the changed field is sent, as JSON text, and "  Bea " has lost its outer blanks on the
    // way.
    EXPECT_EQ(last("user/update").formField(QStringLiteral("v")), QStringLiteral("{\"name\":\"Bea\"}"));
    // The held name changes after the reply, later than the request counted above, so it needs a
    // wait of its own.
    ASSERT_TRUE(waitFor([&] { return AccountRules::heldUser()->name == QStringLiteral("Bea"); }));
    EXPECT_TRUE(waitFor([&] { return topName() == Routes::kAccountInfo; })) << "the loading closes";
    EXPECT_EQ(page->nicknameShown(), QStringLiteral("Bea"));
}

TEST_F(AccountPagesFlowTest, TheDevicesListMarksThisDeviceAndRemovesExactlyTheConfirmedRecord)
{
    // Ids 21, 22 and 23 appear in this order as rows 0, 1 and 2. The record flagged as this device
    // is the oldest by time, yet it is the one expected in row 0.
    accounts->addDevice(uid, 21, QStringLiteral("dev-here"), QStringLiteral("This PC"), 1700000000, true);
    accounts->addDevice(uid, 22, QStringLiteral("dev-b"), QStringLiteral("Phone"), 1700000500);
    accounts->addDevice(uid, 23, QStringLiteral("dev-c"), QStringLiteral("Tablet"), 1700000900);
    ASSERT_NO_FATAL_FAILURE(start(kPhoneOnly));
    ASSERT_TRUE(openProfile());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_devices_row")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kLoginRecordManage; }));
    auto *devices = qobject_cast<LoginRecordManagePage *>(nav()->top()->content());
    ASSERT_TRUE(devices);
    // The rows are counted only after loading has ended; before that the model may still be empty.
    ASSERT_TRUE(waitFor([&] { return !devices->loading(); }));
    ASSERT_EQ(devices->model()->rowCount(), 3);
    EXPECT_TRUE(devices->model()->index(0, 0).data(LoginRecordModel::CurrentRole).toBool());
    shot(QStringLiteral("devices_list.png"));

    // "Delete" of the second row, confirmed.
    QListView *list = devices->list();
    // The button is reached through the rectangle the delegate works out for the row. visualRect()
    // answers in viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    const QRect row = list->visualRect(devices->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LoginRecordDelegate::buttonRect(row).center());
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::login_record_delete_confirm_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return devices->model()->rowCount() == 2; }));
    EXPECT_EQ(devices->model()->records()[0].id, 21);
    EXPECT_EQ(devices->model()->records()[1].id, 23);
    EXPECT_EQ(accounts->devices(uid).size(), 2u);

    // The row of this device has nothing to remove; Enter on another asks again.
    const QRect current = list->visualRect(devices->model()->index(0, 0));
    // The click lands where the button would be if this row had one.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, LoginRecordDelegate::buttonRect(current).center());
    pumpEvents(20);
    // A confirmation would be a route of its own on top, so an unchanged top name means that none
    // opened.
    EXPECT_EQ(topName(), Routes::kLoginRecordManage);
    // A refused removal keeps the row.
    accounts->setProfile(uid, Json::object());
    // Arms a failure for the next removal request only; the first removal has already gone
    // through.
    peer->failNext("account/removelogin", ApiFault::EmptyMessage, 1, 500);
    list->setFocus();
    // Row 1 is now record 23, since 22 is gone. Return on the current row must open the same
    // confirmation as a click on the button.
    list->setCurrentIndex(devices->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::login_record_delete_confirm_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // The count includes the successful removal from before. The pump after it lets the failed
    // reply be handled, so the row count is read after the page has reacted.
    ASSERT_TRUE(waitFor([&] { return requests("/account/removelogin") == 2; }));
    pumpEvents(20);
    EXPECT_EQ(devices->model()->rowCount(), 2);
}

// With the server stopped the devices page stops its spinner, says that no
// server answers and offers a retry, which lists the devices once it answers.
TEST_F(AccountPagesFlowTest, TheDevicesListOfflineSaysWhyAndRetries)
{
    // A single device, so the one row expected after the retry can come only from the server's
    // answer.
    accounts->addDevice(uid, 21, QStringLiteral("dev-here"), QStringLiteral("This PC"), 1700000000, true);
    ASSERT_NO_FATAL_FAILURE(start(kPhoneOnly));
    ASSERT_TRUE(openProfile());
    // Stopped only now, because start() waits for a reply from the server and would fail without
    // one.
    server.stop();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_devices_row")));
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("LoginRecordManagePage"); }));
    // Guarded, because events run during the waits below; should the page be closed meanwhile, the
    // pointer turns null and the check fails instead of reading freed memory.
    QPointer<LoginRecordManagePage> devices = qobject_cast<LoginRecordManagePage *>(nav()->top()->content());
    ASSERT_TRUE(devices);
    ServerUnreachableNotice *notice = devices->failureNotice();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); })) << "the failed load says so";
    EXPECT_FALSE(onTop(QStringLiteral("login_record_loading"))->isVisible()) << "no endless spinner";
    EXPECT_TRUE(notice->text().contains(QStringLiteral("127.0.0.1"))) << notice->text().toStdString();
    shot(QStringLiteral("devices_offline.png"));

    // The server has to answer again before the tap, so that this one retry is enough to fill the
    // list.
    ASSERT_TRUE(server.restart());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("server_load_retry")));
    ASSERT_TRUE(waitFor([&] { return devices && !devices->loading(); }));
    EXPECT_EQ(devices->model()->rowCount(), 1);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(AccountPagesFlowTest, DeletingByPasswordSignsOutForgetsTheUserAndClosesThePages)
{
    // Platform 6 with an e-mail address takes the deletion through the password page, in contrast
    // to the WeChat account in the next test.
    ASSERT_NO_FATAL_FAILURE(start(Json { { "platform", 6 }, { "email", "amy@example.com" } }));
    // Stored by hand, so that its absence at the end is the work of the deletion and not of a key
    // that never existed.
    KV::saveSysString(QStringLiteral("login_account"), QStringLiteral("amy@example.com"));
    ASSERT_TRUE(openProfile());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::cancel_account_hint(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteAccountStep1; }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteAccountByPwd; }));
    // The risk page is replaced rather than covered, so going back from the password page cannot
    // lead to it.
    EXPECT_FALSE(nav()->contains(Routes::kDeleteAccountStep1)) << "the risk page gave its place";
    auto *page = qobject_cast<DeleteAccountByPwd *>(nav()->top()->content());
    ASSERT_TRUE(page);
    auto *edit = onTop(QStringLiteral("delete_account_password"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    // Four keys, but only two characters remain once the outer blanks are gone. The "c" typed next
    // makes it " ab c": the second blank is now an inner one, four characters remain, and the form
    // can be sent.
    QTest::keyClicks(edit, QStringLiteral(" ab "));
    EXPECT_FALSE(page->canSubmit()) << "three letters and blanks are too few";
    QTest::keyClicks(edit, QStringLiteral("c"));
    EXPECT_TRUE(page->canSubmit());
    // A wrong password: the server's message, the page stays.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return toasts.contains(QStringLiteral("密码错误")); }));
    // The second attempt has to wait until the first is over, as the page still counts as busy
    // while the reply is being handled.
    EXPECT_TRUE(waitFor([&] { return !page->inProgress(); }));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    qobject_cast<QLineEdit *>(edit)->clear();
    // The blanks around the password must not matter: the request carries the MD5 of "secret"
    // alone, which is the password start() gave this user.
    QTest::keyClicks(edit, QStringLiteral("  secret "));
    QTest::keyClick(edit, Qt::Key_Return);
    // No held user means signed out. The checks after it rely on this, since the stored name and
    // the pages go together with the user.
    ASSERT_TRUE(waitFor([&] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(accounts->deleted(uid));
    EXPECT_EQ(last("account/cancelaccount").formField(QStringLiteral("pwd")),
        Security::md5Hex(QStringLiteral("secret")));
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
    // Depth 1 leaves only the first route: the password page and the profile beneath it have both
    // closed.
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << "on top: " << topName().toStdString();
}

TEST_F(AccountPagesFlowTest, AWeChatAccountIsDeletedAfterWeChatAuthorisesItAgain)
{
    accounts->setOutsideAccount(uid, User::WeChat, QStringLiteral("wx-again"));
    ASSERT_NO_FATAL_FAILURE(start(Json { { "platform", 7 }, { "weixinid", "wx-me" }, { "email", "" } }));
    ASSERT_TRUE(openProfile());
    EXPECT_FALSE(onTop(QStringLiteral("account_bind_row_7"))) << "a WeChat account has no WeChat row";
    static int asked = 0;
    // A static keeps its value when the test is repeated in one process, so it is set back on
    // every run. It is static because the runner captures nothing.
    asked = 0;
    WeChatAuthHelper::setDefaultQrPageRunner(
        [](QString url, QString) -> QCoro::Task<std::optional<QStringList>> {
            ++asked;
            const QString state
                = QUrlQuery(QUrl(url.section(u'#', 0, 0))).queryItemValue(QStringLiteral("state"));
            co_return QStringList { QStringLiteral("wx-again"), state };
        });
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteAccountStep1; }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteAccountByAuth; }));
    EXPECT_EQ(requests("/account/cancelthirdaccount"), 0) << "nothing goes out before the authorisation";
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_auth_confirm")));
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    // One authorisation for one deletion: the QR page must not be opened a second time.
    EXPECT_EQ(asked, 1);
    const PeerRequest sent = last("account/cancelthirdaccount");
    EXPECT_EQ(sent.formField(QStringLiteral("pt")), QStringLiteral("7"));
    // No user id is sent along; the code from the QR page travels as the access token and the kind
    // as its number.
    EXPECT_EQ(sent.formField(QStringLiteral("ptuid")), QString());
    EXPECT_EQ(sent.formField(QStringLiteral("access_token")), QStringLiteral("wx-again"));
    EXPECT_TRUE(accounts->deleted(uid));
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << "on top: " << topName().toStdString();
}

// A held record that lost its sign-in kind: offline the deletion page names
// no "--" account and offers no dead button but says that no server answers;
// the retry fetches the record, which names WeChat and enables the button.
TEST_F(AccountPagesFlowTest, ADeletionPageWithoutTheSignInKindFetchesTheRecordAndRetriesOffline)
{
    ASSERT_NO_FATAL_FAILURE(start(Json { { "platform", 7 }, { "weixinid", "wx-me" }, { "email", "" } }));
    Json held = *AccountManager::instance().user();
    held.erase("platform");
    ASSERT_TRUE(awaitTask(AccountManager::instance().updateInfo(held)));
    ASSERT_TRUE(openProfile());
    // Stopped after the profile has opened, so the first thing to fail is the deletion page's own
    // fetch.
    server.stop();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_delete_action")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("delete_account_risk_next")));
    // Without a known kind the flow goes to the authorisation page, not to the password page.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kDeleteAccountByAuth; }));
    QPointer<DeleteAccountByAuth> page = qobject_cast<DeleteAccountByAuth *>(nav()->top()->content());
    ASSERT_TRUE(page);
    ServerUnreachableNotice *notice = page->failureNotice();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); })) << "the failed fetch says so";
    EXPECT_TRUE(notice->text().contains(QStringLiteral("127.0.0.1"))) << notice->text().toStdString();
    auto *tips = qobject_cast<QLabel *>(onTop(QStringLiteral("delete_account_auth_tips")));
    ASSERT_TRUE(tips);
    EXPECT_FALSE(tips->isVisible());
    // Hidden labels are skipped: what counts is what the user can read.
    for (QLabel *l : page->findChildren<QLabel *>()) {
        if (l->isVisible()) {
            EXPECT_FALSE(l->text().contains(QStringLiteral("--"))) << l->text().toStdString();
        }
    }
    EXPECT_FALSE(onTop(QStringLiteral("delete_account_auth_confirm"))->isEnabled());
    EXPECT_EQ(toasts, QStringList()) << "one message, in the page";
    shot(QStringLiteral("delete_account_offline.png"));

    ASSERT_TRUE(server.restart());
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("server_load_retry")));
    // `page` is tested first because `tips` is a plain pointer to a child of the page and is valid
    // only as long as the page lives.
    ASSERT_TRUE(waitFor([&] { return page && tips->isVisible(); }));
    EXPECT_TRUE(tips->text().contains(S::platform_wechat())) << tips->text().toStdString();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(onTop(QStringLiteral("delete_account_auth_confirm"))->isEnabled());
    // The fetched kind has reached the held record too, not just the text on the page.
    EXPECT_EQ(AccountRules::heldUser()->platform, User::WeChat);
    EXPECT_EQ(requests("/account/cancelthirdaccount"), 0) << "nothing is deleted before the authorisation";
}

TEST_F(AccountPagesFlowTest, SigningOutFromTheProfileClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(start(kPhoneOnly));
    AccountInfoPage *page = openProfile();
    ASSERT_TRUE(page);
    // The page is destroyed during this test, so it is watched through a guarded pointer; the
    // plain one must not be used once the sign-out is confirmed.
    QPointer<AccountInfoPage> guard = page;
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("account_logout_row")));
    ASSERT_TRUE(waitFor([&] { return dialogMessage() == S::logout_confirm_msg(); }));
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // This catches the short time between the confirmation and the end of the sign-out, the only
    // time in which a second tap matters.
    ASSERT_TRUE(waitFor([&] { return guard && guard->signingOut(); }));
    // Called directly, since a tap by name would need the row to be reachable at just this moment.
    guard->onLogoutClicked();
    pumpEvents(5);
    EXPECT_FALSE(onTop(QStringLiteral("dialog_v2_message"))) << "a second tap while signing out is ignored";
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(waitFor([&] { return !guard; })) << "the page closes on the sign-out";
    // One request although the handler ran twice.
    EXPECT_EQ(requests("/account/logout"), 1);
}

} // namespace
