#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The feature switches of the settings pages, each with the one place its
// value lives (a shared switch state or the user's stored value).
enum class UserSwitch {
    Asset,
    GracePeriod,
    AssetRecord,
    DebtLoan,
    MultiCurrency,
    Baoxiao,
    Coupon,
    BillImage,
    BillFlag,
    BillTime,
    StatShowMoM,
    Tag,
    QuickOpen,
    Thousands,
    ExpandSubList,
};

struct UserSwitchRule {
    UserSwitch id;
    QString key;
    bool needsSignIn = false;
    // Sent to the user configuration on the server while signed in; the
    // others stay on this device.
    bool sent = true;
    // Broadcast after the local write: with the new boolean, or without data.
    QString event {};
    bool eventCarriesValue = false;
};

// One write path for every switch: the sign-in check, the shared state, the
// local store, the events, then the server. A server refusal puts the
// earlier value back (store and shared state) so that this device and the
// account never disagree silently; the request layer shows the failure.
// No reply at all is no refusal: the value stays and waits, and goes to the
// server once it answers again (or at the next configuration refresh).
class UserSwitches {
public:
    static const QList<UserSwitchRule> &rules();
    static const UserSwitchRule &rule(UserSwitch id);

    static bool value(UserSwitch id);
    // False when the sign-in check refused (its toast is shown).
    static bool toggle(UserSwitch id);

    // "moneycolor": true is red for spending. False when already so.
    static bool setMoneyColor(bool redForSpending);

    // The home budget card of the current book (sign-in needed, local only).
    static bool budgetEntryOn();
    static bool toggleBudgetEntry();
    // The home weekly card of the current book; "weeklyentry" 1 or -1 goes
    // to the server while signed in.
    static bool weeklyEntryOn();
    static void toggleWeeklyEntry();

    // Stores `key` as the user's integer 1/0 and, signed in, sends it; a
    // refusal stores the other value again and runs `restore`. Writes
    // of one key made later win over an older refusal.
    // `stored` runs between the local write and the server call (the events).
    static void storeAndSend(const QString &key, bool on, std::function<void()> restore = {},
        const std::function<void()> &stored = {});
    // Sends one configuration entry without storing it; `restore` runs on a
    // refusal unless a newer write of the key followed.
    static void send(const QString &key, Json value, std::function<void()> restore = {});
    // Several entries in one request, waiting and refused together.
    static void sendConfigs(Json configs, std::function<void()> restore = {});
    // Off here at once (shared state and store), `sent` as the server's
    // value; it stays off whatever the server answers.
    static void switchOff(UserSwitch id, Json sent);

    // Server writes still in flight (tests wait for none).
    static int pending();

    // The entries written here that wait for the server, key -> value.
    static Json unsentConfigs();
    // The server's configuration without the entries that wait: a refresh
    // must not bring back what this device changed offline.
    static Json withoutUnsent(Json serverConfigs);
    // Sends what waits in one request. Accepted, it stops waiting; refused,
    // the earlier values come back; with no reply it waits on.
    static QCoro::Task<> sendUnsent();
};
