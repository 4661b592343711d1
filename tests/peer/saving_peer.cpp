/*
 * Answers the saving plan operations of an API peer from memory. Each user's store keeps plans and
 * deposits in separate maps, linked by the "planid" in a deposit, and listOf joins them whenever
 * plans are listed. The handlers registered by the constructor and the test-facing methods share
 * one mutex, so a test may look at the state while requests are served on another thread. The
 * object must stay alive while the ApiPeer can still call the handlers.
 */
#include "peer/saving_peer.h"

#include "bean/saving_plan.h"
#include "common/json/json.h"
#include "common/json/json_field.h"
#include "common/records/bill.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {
std::string textOf(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}
// Text of nothing but spaces counts as empty too.
bool isNonEmptyText(const QString &s)
{
    return !s.isNull() && !s.trimmed().isEmpty();
}

// An optional lets the caller tell a missing id from any integer, -1 included.
std::optional<qint64> idOf(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    if (v.is_number_integer())
        return v.get<qint64>();
    return std::nullopt;
}

// The transfer bill the server makes for a deposit whose bill information
// names both accounts.
std::optional<Bill> depositBill(const Json &info, const QString &userId, double amount, qint64 time,
    const std::optional<QString> &remark, qint64 billId)
{
    // Unless both accounts are integer ids there is no bill, and the deposit stands alone.
    const std::optional<qint64> out = idOf(info, "outAssetId");
    const std::optional<qint64> in = idOf(info, "inAssetId");
    if (!out || !in)
        return std::nullopt;
    Bill b;
    b.id = billId;
    b.userid = userId;
    b.type = Bill::Transfer;
    b.remark = remark;
    // The deposit's time also serves as the bill's creation and update time, so the result does
    // not depend on the clock.
    b.time = time;
    b.money = amount;
    b.createtime = time;
    b.updatetime = time;
    b.status = Bill::StatusSynced;
    b.fromid = *out;
    b.targetid = *in;
    b.bookId = idOf(info, "bookId").value_or(-1);
    BillExtra extra;
    if (const Json &c = fieldOf(info, "currency"); c.is_object())
        extra.curr = CurrencyExtra::fromJson(c);
    if (const Json &tags = fieldOf(info, "tags"); tags.is_array()) {
        QStringList ids;
        // Tag ids may come as strings or numbers: "12" and 12 both end up as the text 12, because
        // dump would otherwise keep a string's quotes.
        for (const Json &t : tags)
            ids << (t.is_string() ? QString::fromStdString(t.get<std::string>())
                                  : QString::fromStdString(t.dump()));
        extra.tagIDs = ids;
    }
    b.extra = extra;
    // Entries that are not strings are skipped here, unlike tags. Without an array the bill's
    // images stay as they were constructed.
    if (const Json &images = fieldOf(info, "images"); images.is_array()) {
        QStringList keys;
        for (const Json &k : images)
            if (k.is_string())
                keys << QString::fromStdString(k.get<std::string>());
        b.images = keys;
    }
    return b;
}
} // namespace

SavingPeer::SavingPeer(ApiPeer &api)
{
    api.addOperation("saving/submit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["submit"];
        Store &s = _stores[userId];
        const QString did = r.formField(QStringLiteral("did"));
        const QString name = r.formField(QStringLiteral("name"));
        const QString mode = r.formField(QStringLiteral("mode"));
        const Json rule = parseJsonOrDiscarded(r.formField(QStringLiteral("rule")));
        // Checked before the plan is looked up, so a bad field answers 400 even when "did" is
        // unknown.
        if (!isNonEmptyText(name) || !savingsModeByName(mode) || !rule.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        Json plan;
        if (isNonEmptyText(did)) {
            const auto it = s.plans.find(did.toStdString());
            if (it == s.plans.end())
                return apiError(404, QStringLiteral("计划不存在"));
            // A change starts from the stored plan, so its id, creation time, sort and status
            // survive.
            plan = it->second;
        } else {
            // Plans and deposits draw from one counter: after plan sp1 the next deposit is st2.
            plan = Json { { "planid", "sp" + std::to_string(_nextId++) }, { "userid", userId.toStdString() },
                { "createtime", now }, { "sort", 0 }, { "status", 1 } };
        }
        plan["updatetime"] = now;
        plan["name"] = name.toStdString();
        plan["mode"] = mode.toStdString();
        plan["rule"] = rule;
        for (const char *key : { "currency", "remark", "icon", "color" }) {
            const QString v = r.formField(QString::fromLatin1(key));
            // A null field leaves the stored value alone, while an empty one overwrites it; this
            // is how a client can clear a remark.
            if (!v.isNull())
                plan[key] = v.toStdString();
        }
        // Stored under its own "planid", so a change replaces the old entry and a new plan adds
        // one.
        s.plans[textOf(plan, "planid")] = plan;
        return apiOk(plan);
    });
    api.addOperation("saving/deposit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["deposit"];
        Store &s = _stores[userId];
        const std::string planId = r.formField(QStringLiteral("did")).toStdString();
        bool amountOk = false;
        bool timeOk = false;
        const double amount = r.formField(QStringLiteral("amount")).toDouble(&amountOk);
        const qint64 time = r.formField(QStringLiteral("time")).toLongLong(&timeOk);
        const Json info = parseJsonOrDiscarded(r.formField(QStringLiteral("billInfo")));
        // Written as !(amount > 0) so that NaN is refused along with zero and negative amounts;
        // amount <= 0 would let NaN through.
        if (!amountOk || !(amount > 0) || !timeOk || !info.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        if (s.plans.count(planId) == 0)
            return apiError(404, QStringLiteral("计划不存在"));
        const QString remarkField = r.formField(QStringLiteral("remark"));
        // Keeps a null remark apart from an empty one: the first is answered as JSON null, the
        // second as an empty string.
        const std::optional<QString> remark
            = remarkField.isNull() ? std::nullopt : std::optional<QString>(remarkField);
        // One serial names both records: serial 5 gives deposit st5 and bill 900005.
        const int serial = _nextId++;
        const std::optional<Bill> bill = depositBill(info, userId, amount, time, remark, 900000 + serial);
        // A null "billid" marks a deposit without a bill; the delete handler relies on this when
        // it collects bill ids.
        Json deposit = Json { { "transid", "st" + std::to_string(serial) }, { "planid", planId },
            { "userid", userId.toStdString() }, { "amount", amount }, { "time", time },
            { "remark", remark ? Json(remark->toStdString()) : Json(nullptr) },
            { "billid", bill ? Json(bill->id) : Json(nullptr) } };
        s.deposits[textOf(deposit, "transid")] = deposit;
        Json data = Json { { "transaction", deposit } };
        if (bill)
            data["bill"] = bill->toJson();
        return apiOk(data);
    });
    api.addOperation("saving/reorder", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["reorder"];
        Store &s = _stores[userId];
        const Json ids = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
        if (!ids.is_array())
            return apiError(400, QStringLiteral("参数错误"));
        // The position counts on past unknown ids: for ["sp2", "x", "sp1"], sp2 gets 0 and sp1
        // gets 2.
        int sort = 0;
        for (const Json &id : ids) {
            if (!id.is_string())
                return apiError(400, QStringLiteral("参数错误"));
            const auto it = s.plans.find(id.get<std::string>());
            if (it != s.plans.end())
                it->second["sort"] = sort;
            ++sort;
        }
        return apiOk();
    });
    api.addOperation("saving/list", [this](const PeerRequest &, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["list"];
        return apiOk(Json { { "list", listOf(_stores[userId]) } });
    });
    api.addOperation("saving/canceldeposit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["canceldeposit"];
        Store &s = _stores[userId];
        // Only the deposit goes; the id of its bill is not added to the dropped ones.
        if (s.deposits.erase(r.formField(QStringLiteral("did")).toStdString()) == 0)
            return apiError(404, QStringLiteral("记录不存在"));
        return apiOk();
    });
    api.addOperation("saving/delete", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["delete"];
        Store &s = _stores[userId];
        const std::string planId = r.formField(QStringLiteral("did")).toStdString();
        const QString flag = r.formField(QStringLiteral("deleteBills"));
        // The flag must be present. Values other than "1" and "true" are accepted and mean that
        // the bills stay.
        if (flag.isNull())
            return apiError(400, QStringLiteral("参数错误"));
        if (s.plans.erase(planId) == 0)
            return apiError(404, QStringLiteral("计划不存在"));
        const bool withBills = flag == QLatin1String("1") || flag == QLatin1String("true");
        // Cleared only once the plan is known to exist, so a refused delete keeps the previous
        // list, while a delete that keeps the bills leaves it empty. The list is shared by all
        // users.
        _droppedBills.clear();
        int removed = 0;
        // The loop head has no increment because erase already returns the next entry; stepping an
        // erased iterator would be undefined.
        for (auto it = s.deposits.begin(); it != s.deposits.end();) {
            if (textOf(it->second, "planid") != planId) {
                ++it;
                continue;
            }
            // contains comes first because operator[] would add the missing key. The integer test
            // passes over deposits whose "billid" is null.
            if (withBills && it->second.contains("billid") && it->second["billid"].is_number_integer())
                _droppedBills << it->second["billid"].get<qint64>();
            it = s.deposits.erase(it);
            // Counts deposits, with or without a bill, and this is the number answered.
            ++removed;
        }
        return apiOk(Json { { "v", removed } });
    });
}

// Takes no lock itself: callers already hold the mutex, and locking this non-recursive mutex again
// would deadlock.
Json SavingPeer::listOf(const Store &s) const
{
    Json list = Json::array();
    for (const auto &[id, plan] : s.plans) {
        Json p = plan;
        // Works on a copy, so the stored plan stays without deposits. Any "transactions" a seeded
        // plan brought along are replaced here, and only those in the deposits map are listed.
        p["transactions"] = Json::array();
        // Both maps are ordered by id as text, so st10 comes before st2; "sort" has no influence
        // on the order.
        for (const auto &[tid, d] : s.deposits)
            if (textOf(d, "planid") == id)
                p["transactions"].push_back(d);
        list.push_back(std::move(p));
    }
    return list;
}

// A plan already stored under the same "planid" is replaced, and its deposits stay linked to the
// new one.
void SavingPeer::putPlan(const QString &userId, Json plan)
{
    QMutexLocker lock(&_mutex);
    const std::string id = textOf(plan, "planid");
    _stores[userId].plans[id] = std::move(plan);
}

// The plan need not exist yet: a deposit shows up in listings once a plan with its "planid" does.
void SavingPeer::putDeposit(const QString &userId, Json deposit)
{
    QMutexLocker lock(&_mutex);
    const std::string id = textOf(deposit, "transid"); // read before the map's value takes it
    _stores[userId].deposits[id] = std::move(deposit);
}

// Gives the same joined form as "saving/list", but creates no store for an unknown user.
Json SavingPeer::plans(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _stores.find(userId);
    return it == _stores.end() ? Json::array() : listOf(it->second);
}

bool SavingPeer::hasDeposit(const QString &userId, const QString &transId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _stores.find(userId);
    // The user is checked first, since the end iterator must not be dereferenced.
    return it != _stores.end() && it->second.deposits.count(transId.toStdString()) > 0;
}

// Returns a copy taken under the lock, so a later delete does not change what the caller holds.
QList<qint64> SavingPeer::droppedBills() const
{
    QMutexLocker lock(&_mutex);
    return _droppedBills;
}

// Counts refused requests too; an action that was never called gives 0.
int SavingPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}
