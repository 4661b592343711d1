/*
 * Converts between a stored repeat task and the editor's form, and supplies the amounts, hints and
 * checks the editor needs between the two. Loading rebuilds the typed total from the net amount
 * and the signed extra; saving takes the net amount from that pair again. The sign of the extra
 * and whether the type is a transfer or repayment decide most branches. A form should pass
 * checkForm before buildRecord, which fills gaps with -1 or none instead of reporting them.
 */
#include "core/cycle/repeattask/repeat_task_form.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/bill.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

namespace RepeatTaskFormRules {

QString formatTime(int hour, int minute)
{
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

std::optional<QString> parseDateTime(const std::optional<QString> &time)
{
    // An absent or empty time is passed through unchanged, which lets buildRecord recognise it
    // later and use the current time.
    if (!time || time->isEmpty())
        return time;
    const QStringList parts = time->split(QLatin1Char(':'));
    if (parts.size() != 2)
        return time;
    const auto part = [](const QString &t) { return int(parseAsInt(Json(t.toStdString()), 0)); };
    return formatTime(part(parts.at(0)), part(parts.at(1)));
}

RepeatTaskForm fromTask(const RepeatTask &task, const QString &baseCurrency)
{
    RepeatTaskForm f;
    f.type = task.type;
    // A task without data yields just its type; even the base currency fallback is not applied.
    if (!task.data)
        return f;
    const RepeatTaskData &d = *task.data;
    f.repeat = d.repeat;
    f.end = d.end;
    f.start = d.start;
    f.category = d.category;
    f.billflag = d.billflag;
    if (d.tagList)
        f.tags = d.tagList;
    f.currency = d.currency ? d.currency : std::optional<QString>(baseCurrency);
    f.remark = d.remark.value_or(QString());
    // Undoes netMoney for a coupon or a transfer: a total of 100 with a coupon of 5 was stored as
    // 95 and -5, and 95 + 5 gives 100 again.
    f.total = Decimal::add(d.money, std::abs(d.fee));
    f.fee = d.fee;
    f.time = parseDateTime(d.time);
    return f;
}

// A transfer of 100 gives 98 with a fee of 2 and 95 with a coupon of 5. Other types subtract only
// a coupon.
double netMoney(int type, double total, double fee)
{
    if (isTransferType(type))
        return fee != 0 ? Decimal::sub(total, std::abs(fee)) : total;
    return fee < 0 ? Decimal::sub(total, std::abs(fee)) : total;
}

// The main amount is what leaves the first account and the target amount what arrives. For a
// transfer of 100, a fee of 2 gives 100 and 98, while a coupon of 5 gives 95 and 100. Other types
// have no second account, so their target stays 0.
AccountAmounts moneyForAsset(int type, double total, double fee)
{
    if (isTransferType(type)) {
        if (fee > 0)
            return { total, Decimal::sub(total, fee) };
        if (fee < 0)
            return { Decimal::sub(total, std::abs(fee)), total };
        return { total, total };
    }
    return { fee < 0 ? Decimal::sub(total, std::abs(fee)) : total, 0 };
}

// Spells out the same figures as moneyForAsset, so the two have to change together. With no extra,
// or with a positive one outside transfers, the text is empty.
QString moneyHintText(int type, double total, double fee, const std::function<QString(double)> &showMoney)
{
    const QString sp = QStringLiteral(" ");
    const QString comma = S::common_comma();
    if (isTransferType(type) && fee > 0)
        return S::fee() + sp + showMoney(fee) + comma + S::transfer_out_real() + sp + showMoney(total) + comma
            + S::transfer_in() + sp + showMoney(Decimal::sub(total, fee));
    if (isTransferType(type) && fee < 0)
        return S::coupon_short() + sp + showMoney(std::abs(fee)) + comma + S::transfer_out_real() + sp
            + showMoney(Decimal::sub(total, std::abs(fee))) + comma + S::transfer_in() + sp
            + showMoney(total);
    if (!isTransferType(type) && fee < 0)
        return S::coupon_short() + sp + showMoney(std::abs(fee)) + comma + S::spend_real() + sp
            + showMoney(Decimal::sub(total, std::abs(fee)));
    return QString();
}

std::optional<QString> multipleCurrencyHint(
    const std::optional<Asset> &account, const std::optional<Asset> &target, const QString &baseCurrency)
{
    // An account without a currency counts as being in the base currency, and a missing account is
    // never foreign.
    const auto foreign = [&](const std::optional<Asset> &a) {
        return a && a->currency.value_or(baseCurrency) != baseCurrency;
    };
    if (foreign(target) || foreign(account))
        return S::repeattask_multiple_currency_hint();
    return std::nullopt;
}

bool showCurrencySelector(int type, const std::optional<Asset> &account)
{
    // An id below 1 counts as no account, which matches the -1 that buildRecord writes when none
    // is chosen.
    return !isTransferType(type) && (!account || account->assetId < 1);
}

QString typeAndCategory(int type, const std::optional<Category> &category)
{
    QString t = Bill::getBillTitle(type, std::nullopt, -1, QString(), false);
    if (category)
        t += QLatin1Char('-') + category->name.value_or(QString());
    return t;
}

QString mainAccountTitle(int type)
{
    if (type == 1)
        return S::repeattask_target_account();
    if (isTransferType(type))
        return S::repeattask_out_account();
    return S::repeattask_from_account();
}

std::optional<QString> checkForm(const RepeatTaskForm &form)
{
    if (!form.start || form.start->isEmpty())
        return S::repeattask_start_date_error();
    if (!form.repeat)
        return S::repeattask_repeat_error();
    // Transfers return from this block in either case, so they need both accounts but no category.
    // The other types need a category and may go without an account.
    if (isTransferType(form.type)) {
        if (!form.account || !form.targetAccount)
            return S::repeattask_account_error();
        return std::nullopt;
    }
    if (!form.category)
        return S::repeattask_type_and_category_error();
    // With no book chosen the category is compared with -1, the same id buildRecord stores for a
    // missing book.
    if (form.category->bookId != (form.book ? form.book->bookId : -1))
        return S::repeattask_category_and_book_not_same();
    return std::nullopt;
}

QString saveTime(const QDateTime &now)
{
    return QString::number(now.time().hour()) + QLatin1Char(':') + QString::number(now.time().minute());
}

RepeatTask buildRecord(const RepeatTaskForm &form, std::optional<RepeatTask> task,
    std::optional<QStringList> images, const QDateTime &now, const QString &userId,
    const QString &baseCurrency)
{
    RepeatTask record;
    std::optional<QString> currency = form.currency;
    if (task) {
        // An edited task keeps its creation time and user, and its currency gets no base fallback;
        // those are set for a new task only.
        record = std::move(*task);
    } else {
        record.createInSec = now.toSecsSinceEpoch();
        record.userId = userId;
        if (!currency)
            currency = baseCurrency;
    }
    record.type = form.type;
    // Starts from the stored data, so a field not assigned below keeps its old value.
    RepeatTaskData d = record.data ? *record.data : RepeatTaskData();
    d.start = form.start;
    d.repeat = form.repeat;
    d.end = form.end;
    d.bookid = form.book ? form.book->bookId : -1;
    if (form.tags && !form.tags->isEmpty()) {
        QStringList ids;
        for (const Tag &t : *form.tags)
            ids << t.id;
        d.tags = ids;
    } else {
        d.tags = std::nullopt;
    }
    d.tagList = form.tags;
    if (isTransferType(form.type)) {
        d.fromid = form.account ? form.account->assetId : -1;
        d.targetid = form.targetAccount ? form.targetAccount->assetId : -1;
    } else {
        d.cateid = form.category ? form.category->id : std::nullopt;
        d.category = form.category;
        d.fromid = form.account ? form.account->assetId : -1;
    }
    d.money = netMoney(form.type, form.total, form.fee);
    d.fee = form.fee;
    if (showCurrencySelector(form.type, form.account))
        d.currency = currency;
    // The image list replaces the stored one, so passing none or an empty list clears the images.
    d.images = images && !images->isEmpty() ? images : std::nullopt;
    const QString remark = form.remark.trimmed();
    // A remark of nothing but spaces is saved as none.
    d.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    d.billflag = form.billflag;
    // A time from the form is stored as it stands; fromTask pads it on the next load.
    d.time = form.time && !form.time->isEmpty() ? *form.time : saveTime(now);
    record.data = std::move(d);
    return record;
}
} // namespace RepeatTaskFormRules
