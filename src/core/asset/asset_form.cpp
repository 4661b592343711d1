/*
 * Checks and builds an account record from form input, and carries out its saving and deletion.
 * Both writes go to the server first, change the local database once it has agreed, and then
 * announce the result on the event bus. They run in free coroutines that own copies of their data,
 * so they can finish after the presenter is destroyed; the presenter checks whether it still
 * exists only when the write is over.
 */
#include "core/asset/asset_form.h"

#include "common/rules/instalment_rule.h"

#include "common/money/decimal.h"
#include "core/asset/asset_delete_store.h"
#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"

#include <QPointer>

namespace {
QCoro::Task<> writeAssetLog(UserLog log)
{
    co_await UserLogDao().insertOrReplace(std::optional<UserLog>(std::move(log)));
}

Failure cancelledAssetForm()
{
    // Answered when the presenter went away during a write. It says nothing about the write
    // itself, which may have succeeded.
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}
} // namespace

Json AssetDiffParams::toJson() const
{
    Json out = Json::object();
    out["cateid"] = cateid;
    out["billflag"] = billflag;
    // An empty remark or image list is left out of the request, while the category and flags are
    // sent in any case.
    if (!remark.isEmpty())
        out["remark"] = remark.toStdString();
    if (images && !images->isEmpty()) {
        Json list = Json::array();
        for (const QString &key : *images)
            list.push_back(key.toStdString());
        out["images"] = list;
    }
    return out;
}

int AssetDiffParams::billTypeFor(double oldMoney, double newMoney)
{
    // A rise from 100 to 150 gives 1, a fall from 150 to 100 gives 0; equal amounts also give 0.
    return Decimal::sub(newMoney, oldMoney) > 0 ? 1 : 0;
}

int AssetDiffParams::startFlags(int lastFlags, int billType)
{
    // For type 1, a set bit 2 clears all the flags, not just that bit: 3 becomes 0, while 1 stays
    // 1. For type 0, 3 stays 3.
    return billType == 1 && (lastFlags & 2) ? 0 : lastFlags;
}

bool AssetFormRules::needBank(std::optional<int> stype)
{
    return stype == 12 || stype == 21 || stype == 46;
}

double AssetFormRules::installTotal(const std::vector<Installment> &plans)
{
    double sum = 0;
    for (const Installment &plan : plans)
        sum = Decimal::add(sum, InstalmentRule::owedOnCard(plan));
    // The sum is negated because debt on a card is a negative balance: plans owing 300 and 200
    // give -500.
    return Decimal::sub(0, sum);
}

std::optional<double> AssetFormRules::storedMoney(
    bool isCredit, double entered, std::optional<double> installTotal)
{
    if (!isCredit)
        return entered;
    // The entered balance includes the instalments, which are taken out before storing. With
    // instalments of -500, an entered -800 is stored as -300. An entered -200 is refused, being
    // less debt than the instalments alone, but 0 or a positive balance is accepted.
    const double install = installTotal.value_or(0);
    if (install != 0 && entered < 0 && entered > install)
        return std::nullopt;
    return Decimal::sub(entered, install);
}

QString AssetFormRules::nameRefusal(const QString &trimmedName)
{
    // An empty result means the name is accepted. The caller trims first, as a name of blanks
    // would otherwise pass; a name of exactly kMaxName is allowed.
    if (trimmedName.isEmpty())
        return S::alert_no_name();
    if (trimmedName.size() > kMaxName)
        return S::alert_name_to_large_x_prefix() + QString::number(kMaxName)
            + S::alert_name_to_large_x_suffix();
    return QString();
}

Asset AssetFormRules::apply(Asset record, const AssetFormInput &in, double money)
{
    // Works on the existing record, so fields the form does not set, such as the account id, are
    // carried over.
    record.name = in.name;
    record.money = money;
    record.incount = in.incount ? 1 : 0;
    // Multi-currency off: the account keeps whatever currency it has.
    if (in.multiCurrency)
        record.currency = in.currency;
    const bool bankBound = needBank(in.type.stype) && in.bank.has_value();
    if (bankBound) {
        record.icon = in.bank->icon;
        record.color = in.bank->c;
    } else {
        // A type without an icon leaves the old one in place, but the colour is replaced
        // regardless.
        if (in.type.icon && !in.type.icon->isEmpty())
            record.icon = in.type.icon;
        record.color = in.type.c;
    }
    record.type = in.type.type.value_or(Asset::typeCommon);
    record.stype = in.type.stype.value_or(Asset::stypeDefault);
    AssetExtra extra = record.extra.value_or(AssetExtra());
    if (bankBound)
        extra.bank = in.bank->name;
    record.extra = extra;
    record.remark = in.remark;
    record.groupId = in.groupId.isEmpty() ? std::nullopt : std::optional<QString>(in.groupId);
    if (record.type == Asset::typeCredit) {
        CreditInfo credit = record.creditInfo.value_or(CreditInfo());
        // A shared limit leaves the account without its own limit; if nothing is shared, -1 marks
        // a limit that was not entered. The id and the copy of the sharing account below are set
        // or cleared together.
        credit.limit = in.shareLimitAsset ? std::nullopt : std::optional<double>(in.creditLimit.value_or(-1));
        credit.paydate = in.payDate;
        credit.statedate = in.stateDate;
        credit.statein = in.stateIn ? 1 : 0;
        credit.shareid
            = in.shareLimitAsset ? std::optional<qint64>(in.shareLimitAsset->assetId) : std::nullopt;
        credit.shareAsset
            = in.shareLimitAsset ? std::make_shared<Asset>(*in.shareLimitAsset) : std::shared_ptr<Asset>();
        record.creditInfo = credit;
    } else {
        // An account that stops being a credit account loses its old credit details.
        record.creditInfo.reset();
    }
    return record;
}

namespace {
// The server's copy of the account (and of the balance bill it made) is
// stored and announced whether or not the form is still open.
QCoro::Task<Done> writeSubmitted(QString uid, Asset record, std::optional<Json> diffJson, UserLog log)
{
    auto call = WriteService::send(
        [uid, record, diffJson] { return AssetAPI().submit(uid, record, std::nullopt, diffJson); });
    auto reply = co_await std::move(call);
    // A refusal returns before any local write or event.
    if (!reply)
        co_return reply.failure();
    SubmitAssetWrapper saved = reply.value();
    std::optional<Bill> bound = saved.bill;
    if (bound) {
        auto insert = WriteService::stored("account balance bill", BillDao().insertOrReplace(*bound));
        auto stored = co_await std::move(insert);
        if (!stored)
            co_return stored.failure();
        // The event should carry the bill as stored. If the read fails or finds nothing, the
        // server's copy is used, so this step cannot fail the submit.
        auto read = co_await tableResult(BillDao().findById(QVariant(bound->id)));
        const Bill added = read && read.value() ? *read.value() : *bound;
        eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(added));
    }
    // The flag is true for an account that already had an id, which tells an edit from a new
    // account.
    auto save = WriteService::stored("account", AssetDao().saveSubmitted(saved.asset, record.assetId > 0));
    auto written = co_await std::move(save);
    if (!written)
        co_return written.failure();
    // The log is not awaited, so its outcome does not affect the answer.
    fireAndForget(writeAssetLog(std::move(log)), "asset diff log");
    if (bound || written.value())
        eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    eventBus().sendEvent(QStringLiteral("asset.submit"), QVariant::fromValue(saved.asset));
    co_return Done(std::monostate {});
}

QCoro::Task<Done> writeDeleted(QString uid, Asset account)
{
    const qint64 id = account.assetId;
    auto call = WriteService::send([uid, id] { return AssetAPI().deleteAsset(uid, id); });
    auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    // Logged as soon as the server has deleted the account, before the local removal, with the
    // name and balance from the caller's copy.
    fireAndForget(
        writeAssetLog(UserLog::newDeleteAssetLog(account.name, id, account.money)), "asset delete log");
    // The lists reload only once the row and its bills are gone.
    auto remove = WriteService::stored("account delete", AssetDeleteStore().deleteAsset(uid, id));
    auto removed = co_await std::move(remove);
    if (!removed)
        co_return removed.failure();
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    // The event carries the account itself, since its row can no longer be read.
    eventBus().sendEvent(QStringLiteral("asset.delete"), QVariant::fromValue(account));
    co_return Done(std::monostate {});
}
} // namespace

QCoro::Task<Done> AssetSubmitPresenter::submit(Asset record, std::optional<AssetDiffParams> diff, UserLog log)
{
    // Becomes null when the presenter is destroyed, so it must be checked after the co_await
    // before any member is used.
    QPointer<AssetSubmitPresenter> self = this;
    const std::optional<Json> diffJson = diff ? std::optional<Json>(diff->toJson()) : std::nullopt;
    auto write = writeSubmitted(
        SessionContext::instance().loginUserId(), std::move(record), diffJson, std::move(log));
    const Done done = co_await std::move(write);
    if (!self)
        co_return cancelledAssetForm();
    co_return done;
}

QCoro::Task<Result<AssetDeleteCheck>> AssetDeletePresenter::check(qint64 assetId)
{
    // Only asks the server; nothing on the device changes.
    const QString uid = SessionContext::instance().loginUserId();
    auto call = serverResult([uid, assetId] { return AssetAPI().deleteCheck(uid, assetId); });
    co_return co_await std::move(call);
}

QCoro::Task<Done> AssetDeletePresenter::deleteAccount(Asset account)
{
    QPointer<AssetDeletePresenter> self = this;
    auto write = writeDeleted(SessionContext::instance().loginUserId(), std::move(account));
    const Done done = co_await std::move(write);
    if (!self)
        co_return cancelledAssetForm();
    co_return done;
}

QString AssetDeletePresenter::checkMessage(const AssetDeleteCheck &check)
{
    QString msg = S::asset_delete_check_msg_1();
    // Parts with a zero count are skipped: 2 instalments and 0 repeats give the first text, " 2 ",
    // the second text and the closing one.
    if (check.installcount > 0)
        msg += QStringLiteral(" ") + QString::number(check.installcount) + QStringLiteral(" ")
            + S::asset_delete_check_msg_2();
    if (check.repeatcount > 0)
        msg += QStringLiteral(" ") + QString::number(check.repeatcount) + QStringLiteral(" ")
            + S::asset_delete_check_msg_3();
    return msg + S::asset_delete_check_msg_4();
}
