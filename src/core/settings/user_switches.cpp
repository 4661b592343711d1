/*
 * Reads and changes the user's feature switches and carries each change to the server. A change
 * goes to the shared state and the local store first, then out as a request that nobody waits for.
 * The answer decides the rest: accepted ends it, refused runs the caller's restore, and no
 * connection parks the value in a per-user store that is sent again later. A generation number per
 * key, raised with each send, tells an answer whether a newer write has overtaken it.
 */
#include "core/settings/user_switches.h"

#include "account/account_manager.h"
#include "asset/credit/grace_period_providers.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/budget/budget_entry_settings.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/weekly_entry_data.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/kv/kv.h"
#include "core/network/api/user_api.h"
#include "core/network/request_origin.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"

#include <QHash>

namespace {
const QString kQuickOpen = QStringLiteral("isQuickOpen");
const QString kWeeklyEntry = QStringLiteral("weeklyentry");

// Counts requests between sending and answer, for both the first attempt and the resend.
int &pendingCount()
{
    static int n = 0;
    return n;
}

// The latest write of each key: an older refusal arriving after a newer
// write must not undo it.
QHash<QString, quint64> &generations()
{
    static QHash<QString, quint64> g;
    return g;
}

// Written here but not yet on the server because it could not be reached:
// key -> value, kept per user across restarts until the server answers.
const QString kUnsentKey = QStringLiteral("user_configs_unsent");

Json unsent()
{
    // Missing, unreadable or non-object text all become an empty object, so callers can index and
    // iterate without checks.
    const Json j = parseJsonOrDiscarded(KV::getUserString(kUnsentKey).value_or(QString()));
    return j.is_object() ? j : Json::object();
}

void saveUnsent(const Json &entries)
{
    if (entries.empty())
        KV::removeUser(kUnsentKey);
    else
        KV::saveUserString(kUnsentKey, fromStd(entries.dump()));
}

void keepUnsent(const QString &key, const Json &value)
{
    // One entry per key: a newer value replaces the one that was waiting.
    Json entries = unsent();
    entries[toStd(key)] = value;
    saveUnsent(entries);
}

void dropUnsent(const QString &key)
{
    Json entries = unsent();
    // The store is written again only when the key was really waiting.
    if (entries.erase(toStd(key)) > 0)
        saveUnsent(entries);
}

// No reply is not a refusal: the quiet request leaves the value on this
// device, to be sent again once the server answers.
QCoro::Task<Result<EmptyValue>> post(QString userId, Json configs)
{
    // The outer lambda may capture by reference because this coroutine's frame lives until the
    // await ends; the inner one takes copies.
    co_return co_await BackgroundRequests::run([&] {
        return WriteService::send([userId, configs] { return UserAPI().updateConfig(userId, configs); });
    });
}

void followServer();

// Sends one request and settles its answer. `sentAt` holds each key's generation at the time of
// sending, and `restore` runs on a refusal that is still current.
QCoro::Task<> sendNow(
    QString userId, Json configs, QHash<QString, quint64> sentAt, std::function<void()> restore)
{
    ++pendingCount();
    const Result<EmptyValue> result = co_await post(userId, configs);
    // Lowered ahead of the early returns, so a cancelled or outdated request does not stay
    // counted.
    --pendingCount();
    // The stores written below belong to whoever is signed in now, so an answer for another user
    // must not touch them.
    if (result.cancelled() || SessionContext::instance().loginUserId() != userId)
        co_return;
    // A newer write of any of these keys decides by itself.
    for (auto it = sentAt.cbegin(); it != sentAt.cend(); ++it)
        if (generations().value(it.key()) != it.value())
            co_return;
    // A network failure is the one kind that waits; any other failure counts as a refusal.
    const bool waits = !result && result.failure().kind == Failure::Kind::Network;
    for (auto it = configs.begin(); it != configs.end(); ++it) {
        if (waits)
            keepUnsent(fromStd(it.key()), it.value());
        else
            dropUnsent(fromStd(it.key()));
    }
    if (waits)
        followServer();
    else if (!result && restore)
        restore();
}

// The shared state behind a switch, or null for a switch whose value lives elsewhere. Both value()
// and setShared() depend on the null to go on to the other places.
SwitchProvider *providerOf(UserSwitch id)
{
    auto &p = HomeSwitchProviders::instance();
    switch (id) {
    case UserSwitch::Asset:
        return &p.assetSwitchProvider;
    case UserSwitch::AssetRecord:
        return &p.balanceSheetSwitchProvider;
    case UserSwitch::Baoxiao:
        return &p.baoxiaoSwitchProvider;
    case UserSwitch::Coupon:
        return &p.couponSwitchProvider;
    case UserSwitch::BillImage:
        return &p.billImageSwitchProvider;
    case UserSwitch::BillFlag:
        return &p.billFlagSwitchProvider;
    case UserSwitch::BillTime:
        return &p.billTimeSwitchProvider;
    case UserSwitch::Tag:
        return &p.billTagSwitchProvider;
    default:
        return nullptr;
    }
}

// Sets the shared state without storing (the write path stores).
void setShared(UserSwitch id, bool on)
{
    if (SwitchProvider *p = providerOf(id)) {
        p->set(on);
        return;
    }
    // The grace period has a shared state of another type. For the remaining switches there is
    // nothing to set, and the stored value alone counts.
    if (id == UserSwitch::GracePeriod)
        GracePeriodProviders::instance().setSwitchOn(on);
}

void announce(const UserSwitchRule &r, bool on)
{
    // An empty event name in the rule means the switch is not broadcast.
    if (r.event.isEmpty())
        return;
    if (r.eventCarriesValue)
        eventBus().sendEvent(r.event, on);
    else
        eventBus().sendEvent(r.event);
}

// What a refusal does to a switch: the shared state back to `was`, and the
// listeners of the switches whose views cache the value hear it.
void putBack(UserSwitch id, bool was)
{
    setShared(id, was);
    if (id == UserSwitch::MultiCurrency || id == UserSwitch::Thousands)
        announce(UserSwitches::rule(id), was);
}

// A refused write that had waited for the server: the value before it comes
// back where this device knows it.
void putBackDeferred(const QString &key, const Json &sent)
{
    if (!sent.is_number_integer())
        return;
    // The earlier value is not kept with the waiting entry; it is derived as the opposite. A
    // refused 1 means the switch was off, so 0 is stored.
    const bool on = sent.get<qint64>() != 0;
    if (key == QLatin1String("moneycolor")) {
        UserApiConfigs::updateUserSwitch(key, on ? 0 : 1);
        eventBus().sendEvent(QStringLiteral("money_color_switch"), !on);
        return;
    }
    for (const UserSwitchRule &r : UserSwitches::rules())
        if (r.key == key && r.sent && r.id != UserSwitch::QuickOpen && r.id != UserSwitch::DebtLoan) {
            // Stored first, so that listeners told by putBack already read the earlier value.
            UserApiConfigs::updateUserSwitch(key, on ? 0 : 1);
            putBack(r.id, !on);
        }
}

bool &resending()
{
    // Held while a resend is under way, since an ended outage and a finished synchronisation can
    // both trigger one.
    static bool busy = false;
    return busy;
}

// Once a write has waited, the server answering again (any reply after the
// device was offline, or a finished synchronisation) sends what waits.
void followServer()
{
    // The listeners are attached once and stay for the life of the process; without this flag each
    // waiting write would add another pair.
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(
        &NetworkStatus::instance(), &NetworkStatus::changed, &NetworkStatus::instance(), [](bool offline) {
            if (!offline)
                fireAndForget(UserSwitches::sendUnsent(), "user switches after outage");
        });
    eventBus().addListener(QStringLiteral("bill.on_sync_success"),
        [](const QVariant &) { fireAndForget(UserSwitches::sendUnsent(), "user switches after sync"); });
}
} // namespace

const QList<UserSwitchRule> &UserSwitches::rules()
{
    // Fields in order: switch, key, sign-in needed, sent to the server, event, event carries the
    // value. The table is static, so references handed out by rule() stay valid.
    static const QList<UserSwitchRule> table {
        { UserSwitch::Asset, QStringLiteral("asseton2"), true },
        { UserSwitch::GracePeriod, QStringLiteral("graceperiod"), true },
        { UserSwitch::AssetRecord, QStringLiteral("assetrecord"), true },
        { UserSwitch::DebtLoan, QStringLiteral("open_debt_loan"), true, false },
        { UserSwitch::MultiCurrency, QStringLiteral("mcurrency"), true, true,
            QStringLiteral("bill.main_refresh_local") },
        { UserSwitch::Baoxiao, QStringLiteral("baoxiaoon"), true },
        { UserSwitch::Coupon, QStringLiteral("couponon"), false },
        { UserSwitch::BillImage, QStringLiteral("billimageon"), true },
        { UserSwitch::BillFlag, QStringLiteral("billflag"), false },
        { UserSwitch::BillTime, QStringLiteral("billtimeon"), false },
        { UserSwitch::StatShowMoM, QStringLiteral("stat_show_mom"), false, true,
            QStringLiteral("stat_show_mom_switch"), true },
        { UserSwitch::Tag, QStringLiteral("tagon"), true },
        { UserSwitch::QuickOpen, kQuickOpen, false, false },
        { UserSwitch::Thousands, QStringLiteral("thousands"), false, true,
            QStringLiteral("bill.main_refresh_ui") },
        { UserSwitch::ExpandSubList, QStringLiteral("expandsublist"), false },
    };
    return table;
}

const UserSwitchRule &UserSwitches::rule(UserSwitch id)
{
    for (const UserSwitchRule &r : rules())
        if (r.id == id)
            return r;
    // A switch missing from the table would get the first rule, so a new enum value needs its own
    // row.
    return rules().first();
}

bool UserSwitches::value(UserSwitch id)
{
    // The shared state comes first; the cases below cover the switches that have none.
    if (SwitchProvider *p = providerOf(id))
        return p->value();
    switch (id) {
    case UserSwitch::GracePeriod:
        return GracePeriodProviders::instance().switchOn();
    case UserSwitch::DebtLoan:
        return UserApiConfigs::isOpenDebtLoan();
    case UserSwitch::MultiCurrency:
        return UserApiConfigs::isMultiCurrencyOpen();
    case UserSwitch::StatShowMoM:
        return UserApiConfigs::isStatShowMoM();
    case UserSwitch::QuickOpen:
        return KV::getUserBool(kQuickOpen, false);
    case UserSwitch::Thousands:
        return UserApiConfigs::isThousandsEnabled();
    case UserSwitch::ExpandSubList:
        return UserApiConfigs::isExpandSubList();
    default:
        return false;
    }
}

bool UserSwitches::toggle(UserSwitch id)
{
    const UserSwitchRule &r = rule(id);
    if (r.needsSignIn && !AccountManager::instance().checkLogin())
        return false;
    // Read before setShared changes it: both the new value and the one to restore come from here.
    const bool was = value(id);
    const bool on = !was;
    setShared(id, on);
    // This switch and the next are stored locally and skip the server path, as their rules say;
    // every other one goes through storeAndSend.
    if (id == UserSwitch::QuickOpen) {
        KV::saveUserBool(kQuickOpen, on);
    } else if (id == UserSwitch::DebtLoan) {
        UserApiConfigs::saveConfigsNow(Json { { "open_debt_loan", on } });
    } else {
        if (id == UserSwitch::ExpandSubList)
            UserApiConfigs::updateExpandSubList(on);
        // The restore takes `id` and `was` by value because it may run long after this call has
        // returned.
        storeAndSend(
            r.key, on, [id, was] { putBack(id, was); }, [&r, on] { announce(r, on); });
        return true;
    }
    announce(r, on);
    return true;
}

void UserSwitches::storeAndSend(
    const QString &key, bool on, std::function<void()> restore, const std::function<void()> &stored)
{
    // Switching on stores 1 here; if the server refuses, the lambda below stores 0 and then runs
    // the caller's restore.
    UserApiConfigs::updateUserSwitch(key, on ? 1 : 0);
    // The events go out after the local write and before the server call.
    if (stored)
        stored();
    send(key, Json(on ? 1 : 0), [key, on, restore] {
        UserApiConfigs::updateUserSwitch(key, on ? 0 : 1);
        if (restore)
            restore();
    });
}

void UserSwitches::send(const QString &key, Json value, std::function<void()> restore)
{
    Json configs = Json::object();
    configs[toStd(key)] = std::move(value);
    sendConfigs(std::move(configs), std::move(restore));
}

void UserSwitches::sendConfigs(Json configs, std::function<void()> restore)
{
    QHash<QString, quint64> sentAt;
    for (auto it = configs.begin(); it != configs.end(); ++it) {
        const QString key = fromStd(it.key());
        // Raised even when nothing is sent because the user is signed out. An answer still on its
        // way for generation 3 then finds 4 and leaves the newer value alone.
        sentAt.insert(key, ++generations()[key]);
    }
    const SessionContext &session = SessionContext::instance();
    // Signed out, the change stays on this device and is not put among the waiting entries.
    if (!session.signedIn() || sentAt.isEmpty())
        return;
    // The user id is fixed at sending, so the answer can be checked against whoever is signed in
    // by then.
    fireAndForget(sendNow(session.loginUserId(), std::move(configs), std::move(sentAt), std::move(restore)),
        "user switch");
}

void UserSwitches::switchOff(UserSwitch id, Json sent)
{
    const UserSwitchRule &r = rule(id);
    setShared(id, false);
    UserApiConfigs::updateUserSwitch(r.key, 0);
    // Not waited for: the switch stays off whatever the server answers.
    send(r.key, std::move(sent));
}

int UserSwitches::pending()
{
    return pendingCount();
}

Json UserSwitches::unsentConfigs()
{
    return unsent();
}

Json UserSwitches::withoutUnsent(Json serverConfigs)
{
    // Anything but an object has no keys to remove and goes back unchanged.
    if (!serverConfigs.is_object())
        return serverConfigs;
    const Json waiting = unsent();
    // With "tagon" waiting, a server answer holding "tagon" and "couponon" comes back with
    // "couponon" alone, and the local "tagon" is kept.
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        serverConfigs.erase(it.key());
    return serverConfigs;
}

QCoro::Task<> UserSwitches::sendUnsent()
{
    const SessionContext &session = SessionContext::instance();
    const Json waiting = unsent();
    // Leaves at once while another resend runs, when nobody is signed in, or when nothing waits.
    if (resending() || !session.signedIn() || waiting.empty())
        co_return;
    // Entries can be left from an earlier run of the app, in which case the listeners are not
    // attached yet.
    followServer();
    resending() = true;
    ++pendingCount();
    const QString userId = session.loginUserId();
    QHash<QString, quint64> sentAt;
    // The generations are read, not raised: a resend is no new write. A key not written since the
    // start reads 0, and a change made during the request makes it 1 and wins.
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        sentAt.insert(fromStd(it.key()), generations().value(fromStd(it.key())));
    const Result<EmptyValue> result = co_await post(userId, waiting);
    --pendingCount();
    resending() = false;
    if (result.cancelled() || SessionContext::instance().loginUserId() != userId)
        co_return;
    // Still no connection: the entries stay stored for the next trigger.
    if (!result && result.failure().kind == Failure::Kind::Network)
        co_return;
    // Accepted or refused, what was sent stops waiting; a write made since
    // has its own request and decides by itself.
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        const QString key = fromStd(it.key());
        // Checked key by key, so one newer write does not keep the other entries waiting.
        if (generations().value(key) != sentAt.value(key))
            continue;
        dropUnsent(key);
        if (!result)
            putBackDeferred(key, it.value());
    }
}

bool UserSwitches::setMoneyColor(bool redForSpending)
{
    // The colour already in use is neither stored nor sent again.
    if (redForSpending == UserApiConfigs::getMoneyColorFlag())
        return false;
    // storeAndSend puts the stored value back before it runs the restore, so listeners of the
    // second event find the earlier colour.
    storeAndSend(
        QStringLiteral("moneycolor"), redForSpending,
        [redForSpending] { eventBus().sendEvent(QStringLiteral("money_color_switch"), !redForSpending); },
        [redForSpending] { eventBus().sendEvent(QStringLiteral("money_color_switch"), redForSpending); });
    return true;
}

bool UserSwitches::budgetEntryOn()
{
    return homeBudgetEnableProvider().value().isVisible();
}

bool UserSwitches::toggleBudgetEntry()
{
    if (!AccountManager::instance().checkLogin())
        return false;
    BudgetEntrySettings next = homeBudgetEnableProvider().value();
    // Style 0 becomes 1 and any other style becomes 0; the type is kept.
    next.style = next.style == 0 ? 1 : 0;
    fireAndForget(switchBudgetEntry(BookManager::instance().getCurrentBookId(), next.style, next.type, false),
        "budget entry switch");
    homeBudgetEnableProvider().set(next);
    return true;
}

bool UserSwitches::weeklyEntryOn()
{
    return weeklyEntryParamProvider().params().code != WeeklyEntryHelper::kHidden;
}

void UserSwitches::toggleWeeklyEntry()
{
    const int was = weeklyEntryParamProvider().params().code;
    // A hidden card gets code 1 and any visible one the hidden code. `was` keeps the exact earlier
    // code for the restore.
    const int code = was == WeeklyEntryHelper::kHidden ? 1 : WeeklyEntryHelper::kHidden;
    // Fixed now because the user may have changed books by the time a refusal arrives.
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    weeklyEntryParamProvider().refreshType(code);
    WeeklyEntryHelper::setWeeklyEntry(bookId, code);
    // Uses send, not storeAndSend, because the value is a card code stored per book and not a 1/0
    // switch.
    send(kWeeklyEntry, Json(code), [bookId, was] {
        WeeklyEntryHelper::setWeeklyEntry(bookId, was);
        // The stored code of the old book is always put back, but the card on screen changes only
        // if that book is still the current one.
        if (BookManager::instance().getCurrentBookId() == bookId)
            weeklyEntryParamProvider().refreshType(was);
    });
}
