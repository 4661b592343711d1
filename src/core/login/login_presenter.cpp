/*
 * Carries out sign-in, registration, password reset and account binding against the account API,
 * and stores what a successful sign-in brings. Password sign-in, WeChat sign-in and registration
 * pass their reply through onPreLogin(), which fills the account holder, the settings, the books
 * and the categories in that order; once it answers true, onLoginSuccess() records how the person
 * signed in. The request coroutines hold a QPointer to the presenter and give up after a wait when
 * the presenter has gone.
 */
#include "core/login/login_presenter.h"

#include "account/account_manager.h"
#include "bean/book.h"
#include "book/book_manager.h"
#include "common/deploy/security.h"
#include "core/book/book_list_presenter.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/login/guest_bills.h"
#include "core/login/login_rules.h"
#include "core/network/api/account_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api_http_client.h"
#include "core/network/request_origin.h"
#include "core/network/server_reachability.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QPointer>

namespace login_presenter_detail {
const QString kAccountKey = QStringLiteral("login_account");
const QString kPlatformKey = QStringLiteral("login_platform");
} // namespace login_presenter_detail

LoginPresenter::LoginPresenter(QObject *parent)
    : Presenter(parent)
{
}

template<typename T> void LoginPresenter::noteReachability(const APIResult<T> &r)
{
    // An ec of -1 stands for a request that got no reply. Any other code resets the field, so an
    // address noted by an earlier request does not outlive a later answer.
    _unreachableHost = r.ec == -1 ? unreachableServer(r.ec) : std::nullopt;
}

QCoro::Task<bool> LoginPresenter::login(QString account, QString password)
{
    // The presenter may be destroyed while the request is under way. After a wait this pointer is
    // tested before a member is touched, otherwise the resumed coroutine would write into freed
    // memory.
    QPointer self = this;
    const QString a = account.trimmed();
    const QString p = password.trimmed();
    // The lambda captures a and p by reference; both live in this coroutine's frame, which stays
    // alive across the wait below.
    QCoro::Task<APIResult<LoginData>> call = requests().run([&] { return AccountAPI().login(a, p); });
    const APIResult<LoginData> r = co_await std::move(call);
    if (!self)
        co_return false;
    // Comes before the success check, because a failed request is the case that has an address to
    // note.
    noteReachability(r);
    if (!r.isSuccess())
        co_return false;
    std::optional<LoginData> data = r.data;
    if (!co_await onPreLogin(std::move(data)))
        co_return false;
    // The trimmed account is what gets remembered, and its form decides the kind: an account with
    // "@" is stored as 6, one without as 2.
    onLoginSuccess(LoginRules::passwordKind(a), a);
    co_return true;
}

QCoro::Task<bool> LoginPresenter::loginByWeChat(QString code, bool webAuth)
{
    // This route does not note reachability, so unreachableHost() keeps what the last password,
    // code or registration request left there.
    QPointer self = this;
    QCoro::Task<APIResult<LoginData>> call
        = requests().run([&] { return AccountAPI().loginByWX(code, webAuth); });
    const APIResult<LoginData> r = co_await std::move(call);
    if (!self || !r.isSuccess())
        co_return false;
    std::optional<LoginData> data = r.data;
    if (!co_await onPreLogin(std::move(data)))
        co_return false;
    // A WeChat sign-in has no typed account, so passing none clears the one remembered from an
    // earlier password sign-in.
    onLoginSuccess(LoginKind::kWeChat, std::nullopt);
    co_return true;
}

QCoro::Task<bool> LoginPresenter::onPreLogin(std::optional<LoginData> data)
{
    // A successful reply can still lack the user or the token. It is turned away here, before
    // anything is stored.
    if (!data || !data->user || !data->token || data->token->isEmpty())
        co_return false;
    if (!AccountManager::instance().onPreLogin(data->user->toJson(), data->token))
        co_return false;
    QPointer self = this;
    if (data->userconfigs)
        co_await UserApiConfigs::saveConfigs(*data->userconfigs);
    if (data->books && !data->books->isEmpty()) {
        qCDebug(lcDovane) << "======登录成功，保存账本数据 " << data->books->size();
        QList<Book> books;
        // An entry that Book::fromJson() cannot read is skipped and the others are still stored.
        for (const Json &b : *data->books)
            if (auto book = Book::fromJson(b))
                books << *book;
        BookListPresenterImpl saver;
        const Done saved = co_await saver.saveNewBookList(books, -1);
        if (!saved) {
            // Without its books the device cannot show the account: the
            // sign-in is not completed.
            qWarning().noquote() << "storing the books after sign-in:" << saved.failure().message;
            toast(S::common_operation_failed());
            co_return false;
        }
    }
    if (!self)
        co_return false;
    // Follows the storing of the books because loadInitData() asks BookManager for the current
    // book.
    const bool loaded = co_await loadInitData();
    if (!self)
        co_return false;
    if (!loaded)
        co_return false;
    // Before the first push: the server must never see the signed-out
    // catalogue's ids.
    try {
        // Categories the person made while trying out go along first, so
        // the bills keep them.
        co_await GuestBills::carryOwnCategories(AccountManager::instance().getLoginUserId());
        if (!self)
            co_return false;
        co_await GuestBills::takeUserCategories(AccountManager::instance().getLoginUserId());
    } catch (const std::exception &e) {
        // A failure here is only logged: the sign-in goes on to afterLogin(), unlike a failure to
        // store the books or load the categories, which ends it.
        qWarning("giving the tried-out bills the user's categories: %s", e.what());
    }
    if (!self)
        co_return false;
    co_await AccountManager::instance().afterLogin();
    co_return true;
}

QCoro::Task<bool> LoginPresenter::loadInitData()
{
    QPointer self = this;
    const QString uid = AccountManager::instance().getLoginUserId();
    const qint64 book = BookManager::instance().getCurrentBookId();
    try {
        QCoro::Task<APIResult<QList<Category>>> call
            = requests().run([&] { return CategoryAPI().list(uid, book, -1); });
        const APIResult<QList<Category>> r = co_await std::move(call);
        if (!self || !r.isSuccess())
            co_return false;
        // The roots carry their subcategories: every level gets its row.
        std::vector<Category> all;
        // A successful reply without data counts as an empty list: nothing is added and the method
        // still answers true.
        for (const Category &root : r.data.value_or(QList<Category>())) {
            // The tree is flattened into one list, each root ahead of its children: two roots, one
            // with three subcategories and one with none, give five rows.
            all.push_back(root);
            if (root.subList)
                all.insert(all.end(), root.subList->begin(), root.subList->end());
        }
        co_await CategoryDao().saveAll(std::move(all));
        co_return true;
    } catch (const std::exception &e) {
        // A thrown error has had no message on screen yet, so it is toasted here. An unsuccessful
        // reply returns quietly above, its message having been shown by the request layer.
        qWarning("loading the categories after sign-in: %s", e.what());
        toast(S::common_operation_failed());
        co_return false;
    }
}

void LoginPresenter::onLoginSuccess(int kind, std::optional<QString> recordAccount)
{
    namespace d = login_presenter_detail;
    // Both keys are brought up to date together. Leaving the old account in place would pair it
    // with the kind of a different sign-in.
    if (recordAccount)
        KV::saveSysString(d::kAccountKey, *recordAccount);
    else
        KV::removeSys(d::kAccountKey);
    KV::saveSysInt(d::kPlatformKey, kind);
}

QCoro::Task<std::optional<QString>> LoginPresenter::getVerifyCode(QString account, int codeType)
{
    QPointer self = this;
    QCoro::Task<APIResult<QString>> call
        = requests().run([&] { return AccountAPI().getVerifyCode(account, codeType); });
    const APIResult<QString> r = co_await std::move(call);
    if (!self)
        co_return std::nullopt;
    noteReachability(r);
    if (!r.isSuccess())
        co_return std::nullopt;
    // The caller keeps this digest for LoginRules::checkVerifyCode(). The failure paths above
    // answer none, and with none that check accepts no code.
    co_return r.data;
}

QCoro::Task<bool> LoginPresenter::registerAccount(
    QString account, QString code, QString nickname, QString password, std::optional<QString> avatar)
{
    QPointer self = this;
    const Json v = AccountAPI::registrationJson(nickname, 1, password, code, account, avatar);
    QCoro::Task<APIResult<LoginData>> call = requests().run([&] { return AccountAPI().registerAccount(v); });
    const APIResult<LoginData> r = co_await std::move(call);
    if (!self)
        co_return false;
    noteReachability(r);
    if (!r.isSuccess())
        co_return false;
    // Signed in as a sign-in is: the new user's books and categories first.
    std::optional<LoginData> data = r.data;
    // A reply without a user or token makes onPreLogin() answer false; registration then answers
    // false too and the account is not remembered.
    if (!co_await onPreLogin(std::move(data)))
        co_return false;
    onLoginSuccess(LoginRules::passwordKind(account), account);
    co_return true;
}

QCoro::Task<bool> LoginPresenter::resetPassword(QString account, QString code, QString password)
{
    QPointer self = this;
    // Trimmed before hashing because login() trims as well: a password typed with a trailing space
    // gives the same digest as one typed without it.
    const QString digest = Security::md5Hex(password.trimmed());
    QCoro::Task<APIResult<EmptyValue>> call
        = requests().run([&] { return AccountAPI().resetPassword(account, digest, code); });
    const APIResult<EmptyValue> r = co_await std::move(call);
    // Also false when the presenter went away during the wait, even if the server accepted the new
    // password.
    co_return self &&r.isSuccess();
}

QCoro::Task<bool> LoginPresenter::bindAccount(QString account, QString code, std::optional<QString> password)
{
    QPointer self = this;
    const QString uid = AccountManager::instance().getLoginUserId();
    // Stays none when no password was given, so the API call can tell "none" from a password that
    // is empty after trimming.
    std::optional<QString> trimmed;
    if (password)
        trimmed = password->trimmed();
    QCoro::Task<APIResult<User>> call
        = requests().run([&] { return AccountAPI().bindAccount(uid, account, code, trimmed); });
    const APIResult<User> r = co_await std::move(call);
    // The reply has to carry the user, since the account holder is updated from it and its answer
    // becomes the result of the binding.
    if (!self || !r.isSuccess() || !r.data)
        co_return false;
    co_return co_await AccountManager::instance().updateInfo(r.data->toJson());
}
