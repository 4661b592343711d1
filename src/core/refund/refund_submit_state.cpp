/*
 * Turns what was entered in the refund form into a server request, then into stored bills, account
 * balances and events. The setters keep the amount, the account and the currency values
 * consistent; save() checks them, copies what it needs into an AcceptedWrite and passes that to
 * the static submit(). submit() calls the server first, writes locally through processAssetOn()
 * only after a successful reply, and sends events only after that write succeeded.
 */
#include "core/refund/refund_submit_state.h"

#include "common/money/decimal.h"
#include "core/asset/asset_data_helper.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/bill_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"
#include "utils/money/dv_money_formatter.h"
#include "widgetkit/widget_kit_helper.h"

// Gives the text of the first check that fails, or none when the page may open. The sign-in check
// comes first, so a signed-out user is told that before anything about the bill.
std::optional<QString> RefundSubmitState::refuseNewRefund(const Bill &source)
{
    if (!SessionContext::instance().signedIn())
        return S::login_check_not();
    if (Bill::isOtherUserBill(&source))
        return S::error_can_not_option_other_bill();
    if (!source.canRefund())
        return S::refund_not_support_type();
    return std::nullopt;
}

std::optional<QString> RefundSubmitState::refuseEditRefund(const Bill &refund)
{
    if (refund.type != Bill::Refund)
        return QStringLiteral("wrong refund bill type");
    return std::nullopt;
}

// Text equal to the current one returns early, so the field echoing back what setCurrencyValues()
// wrote does not drop the values just confirmed. The comparison is on text, not amount: going from
// "10" to "10.0" drops them.
void RefundSubmitState::setAmountText(const QString &text)
{
    if (text == _amountText)
        return;
    _amountText = text;
    _values.reset();
}

void RefundSubmitState::setAccount(std::optional<Asset> a)
{
    // No account counts as id -1. Both ids are taken before the move, and a fresh copy of the same
    // account replaces the old one while the currency values stay.
    const qint64 before = account ? account->assetId : -1;
    const qint64 after = a ? a->assetId : -1;
    account = std::move(a);
    if (before != after)
        _values.reset();
}

void RefundSubmitState::setCurrencyValues(CurrencyValues values)
{
    // Read `srcValue` before the move below. The text is written without thousands grouping,
    // whatever the user's setting, unlike amountHint().
    _amountText = DVMoneyFormatter::format(values.srcValue, false, false);
    _values = std::move(values);
}

// With 100 on the bill and 30 refunded this gives 70; with 100 or more refunded it gives 0, never
// a negative amount.
double RefundSubmitState::remaining() const
{
    if (!sourceBill)
        return 0;
    const double refunded = sourceBill->getTotalRefundMoney();
    return sourceBill->money > refunded ? Decimal::sub(sourceBill->money, refunded) : 0;
}

// Text made only of spaces counts as nothing typed, so an untouched field refunds the whole
// remainder.
double RefundSubmitState::getRefundMoney() const
{
    if (!_amountText.trimmed().isEmpty())
        return DVMoneyFormatter::string2Double(_amountText.trimmed(), 0.0, 2);
    return remaining();
}

// Shows the amount that getRefundMoney() falls back to while the field is blank.
QString RefundSubmitState::amountHint() const
{
    return DVMoneyFormatter::format(remaining(), false, SessionContext::instance().thousandsEnabled());
}

// An account without a currency, or no account at all, counts as being in the base currency. A
// source bill with currency data needs values even then; a plain bill needs them only for an
// account in another currency.
bool RefundSubmitState::needsCurrencyValues(const QString &baseCurrency) const
{
    const bool sourceHasCurrency = sourceBill && sourceBill->getCurrencyExtra().has_value();
    const bool accountInBase = !account || account->currency.value_or(baseCurrency) == baseCurrency;
    if (!sourceHasCurrency && accountInBase)
        return false;
    return !_values.has_value();
}

// Values already confirmed are returned unchanged. Otherwise the source symbol falls back to the
// base currency, and the target symbol stays unset without an account.
CurrencyValues RefundSubmitState::currencyValuesForDialog(const QString &baseCurrency) const
{
    if (_values)
        return *_values;
    CurrencyValues v;
    const auto curr = sourceBill ? sourceBill->getCurrencyExtra() : std::nullopt;
    v.srcSymbol = curr && curr->srcSymbol ? curr->srcSymbol : std::optional<QString>(baseCurrency);
    v.srcValue = getRefundMoney();
    if (account)
        v.targetSymbol = account->currency.value_or(baseCurrency);
    v.baseSymbol = baseCurrency;
    return v;
}

Json RefundSubmitState::requestValues() const
{
    // Stays none for both an unset and an empty tag list.
    std::optional<QStringList> tagIds;
    if (tags && !tags->isEmpty()) {
        tagIds = QStringList();
        for (const Tag &t : *tags)
            *tagIds << t.id;
    }
    const auto extra = CurrencyValues::toCurrencyExtra(_values ? &*_values : nullptr);
    const std::optional<Json> currency
        = _values && extra ? std::optional<Json>(extra->toJson()) : std::nullopt;
    Json v = BillAPI::refundValues(getRefundMoney(), time, remark.value_or(QString()),
        refundBill ? std::optional<qint64>(refundBill->id) : std::nullopt,
        account ? std::optional<qint64>(account->assetId) : std::nullopt, imageKeys, currency, tagIds);
    // Replaces whatever the builder put under "images" for an empty list with an explicit null.
    if (imageKeys.isEmpty())
        v["images"] = nullptr;
    return v;
}

// Runs as one transaction, so bills and balances change together or not at all. Editing a refund
// of 30 on account A into 50 on account B adds 50 to B and takes 30 from A; on one account the net
// change is 20. Returns what the working set saved, which submit() announces.
std::vector<Asset> RefundSubmitState::processAssetOn(SqlConnection &c, const QList<Bill> &bills,
    const std::optional<Bill> &oldRefund, std::optional<qint64> accountId,
    std::optional<CurrencyExtra> currency, double amount, const QString &baseCurrency)
{
    return c.transaction([&] {
        const QString table = BillDao().getTableName();
        // The refund as stored before this save replaces it: the page's copy
        // may be older than a sync or another edit.
        std::optional<Bill> old = oldRefund;
        if (oldRefund) {
            const QList<Bill> rows = BillDao::selectBills(c, QStringLiteral("id = ?"), { oldRefund->id });
            if (!rows.isEmpty())
                old = rows.first();
        }
        // Must follow the read of the old row: a returned bill with the same id would overwrite
        // it, and the new amount would be taken away instead of the old.
        for (const Bill &b : bills)
            c.insert(table, b.toDbJson(), true);
        AccountWorkingSet set(c, baseCurrency);
        // The amount in the account's currency, negated after the conversion
        // when it is taken away.
        auto change = [&](qint64 id, const std::optional<CurrencyExtra> &curr, double m, bool subtract) {
            // Ids of 0 or below stand for no account. An account the set cannot find is skipped
            // too, while the bills are still stored.
            if (id <= 0)
                return;
            if (Asset *a = set.get(id)) {
                const double v = AssetDataHelper::getAssetMoneyFromSubBill(set.currencyOf(*a), curr, m);
                set.add(id, subtract ? Decimal::sub(0, v) : v);
            }
        };
        if (accountId)
            change(*accountId, currency, amount, false);
        if (old)
            change(old->assetid, old->getCurrencyExtra(), old->money, true);
        return set.save();
    });
}

// Makes its checks and copies before anything is awaited. NeedsCurrency is the one early outcome
// without a toast, so the caller has to react to it.
QCoro::Task<RefundSubmitState::SaveOutcome> RefundSubmitState::save()
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty()) {
        toast(S::login_check_not());
        co_return SaveOutcome::NotSignedIn;
    }
    if (!sourceBill) {
        toast(S::refund_source_bill_not_found());
        co_return SaveOutcome::NoSource;
    }
    const double amount = getRefundMoney();
    // Written as a negation so that NaN is refused too, since every comparison with NaN is false.
    if (!(amount > 0)) {
        toast(S::refund_money_empty());
        co_return SaveOutcome::NoAmount;
    }
    // Whatever text reached the field, the credited amount stays finite and
    // within the largest one a money field takes.
    if (!DVMoneyFormatter::isAmountInRange(amount)) {
        toast(S::bill_money_too_large());
        co_return SaveOutcome::NoAmount;
    }
    const QString base = SessionContext::instance().baseCurrency();
    if (needsCurrencyValues(base))
        co_return SaveOutcome::NeedsCurrency;
    AcceptedWrite job;
    job.uid = uid;
    job.sourceId = sourceBill->id;
    job.values = requestValues();
    job.oldRefund = refundBill;
    job.accountId = account ? std::optional<qint64>(account->assetId) : std::nullopt;
    job.currency = CurrencyValues::toCurrencyExtra(_values ? &*_values : nullptr);
    job.amount = amount;
    job.baseCurrency = base;
    // Nothing of this state is read once the request is out: the page may
    // close before the reply, and what the server accepted is still stored.
    co_return co_await submit(std::move(job));
}

// Static and given the job by value, so it cannot touch the form. Refused means nothing was stored
// locally.
QCoro::Task<RefundSubmitState::SaveOutcome> RefundSubmitState::submit(AcceptedWrite job)
{
    auto call = WriteService::send([=] { return BillAPI().refund(job.uid, job.sourceId, job.values); });
    const Result<QList<Bill>> reply = co_await std::move(call);
    if (!reply)
        co_return SaveOutcome::Refused;
    const QList<Bill> bills = reply.value();
    // A failure here says so and forces a sync: the server has the refund.
    auto write
        = WriteService::stored("refund", DBProvider::db().run<std::vector<Asset>>([=](SqlConnection &c) {
              return processAssetOn(
                  c, bills, job.oldRefund, job.accountId, job.currency, job.amount, job.baseCurrency);
          }));
    const Result<std::vector<Asset>> stored = co_await std::move(write);
    if (!stored)
        co_return SaveOutcome::LocalFailed;
    const std::vector<Asset> &written = stored.value();
    EventBus &bus = EventBus::instance();
    for (const Asset &a : written)
        bus.sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
    if (!written.empty())
        bus.sendEvent(QStringLiteral("asset.refresh_local"));
    // Checks the size before reading index 1; a shorter reply skips this event but still triggers
    // the refresh below.
    if (bills.size() >= 2)
        bus.sendEvent(job.oldRefund ? QStringLiteral("bill.edit") : QStringLiteral("bill.add"),
            QVariant::fromValue(bills[1]));
    bus.sendEvent(QStringLiteral("bill.main_refresh_local"));
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    co_return SaveOutcome::Saved;
}
