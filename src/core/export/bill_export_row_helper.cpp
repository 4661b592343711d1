/*
 * Turns a bill into one row of an export table, with text for each column a bill may leave blank.
 * A caller takes an ExportRowContext once and passes it to parseExportRow for each bill, so the
 * signed-in user, language and base currency are the same throughout. The small parse functions
 * each produce one column and return an empty string when the bill has nothing to show there.
 */
#include "core/export/bill_export_row_helper.h"

#include "account/account_manager.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"

#include <cmath>

// The result is a snapshot: a change of user, language or base currency shows only in a context
// taken afterwards.
ExportRowContext ExportRowContext::current()
{
    ExportRowContext c;
    c.chinese = DeviceUtils::languageIsChinese();
    const AccountManager &account = AccountManager::instance();
    c.loginUserId = account.getLoginUserId();
    if (account.user()) {
        const Json &user = *account.user();
        // The name is taken only if it is present as a string; otherwise loginUserName keeps its
        // initial value.
        if (user.is_object() && user.contains("name") && user["name"].is_string())
            c.loginUserName = QString::fromStdString(user["name"].get<std::string>());
    }
    c.baseCurrency = CurrencyHelper::baseCurrency();
    c.otherCategory = S::bill_type_other();
    return c;
}

QStringList BillExportRowHelper::getExportTitle()
{
    // These 19 titles must stay in the order in which parseExportRow appends its values, or data
    // would land under the wrong heading.
    return { QStringLiteral("ID"), QStringLiteral("时间"), QStringLiteral("账本"), QStringLiteral("分类"),
        QStringLiteral("二级分类"), QStringLiteral("类型"), QStringLiteral("金额"), QStringLiteral("币种"),
        QStringLiteral("账户1"), QStringLiteral("账户2"), QStringLiteral("备注"), QStringLiteral("已报销"),
        QStringLiteral("手续费"), QStringLiteral("优惠券"), QStringLiteral("记账者"),
        QStringLiteral("账单标记"), QStringLiteral("标签"), QStringLiteral("账单图片"),
        QStringLiteral("关联账单") };
}

namespace {
QString nameOr(const CowBox<Category> &category, const QString &fallback)
{
    if (category && category->name)
        return *category->name;
    return fallback;
}

bool usesAccountDesc(int type)
{
    switch (type) {
    case Bill::Transfer:
    case Bill::CreditRepay:
    case Bill::DebtReceive:
    case Bill::DebtBorrow:
    case Bill::DebtLend:
    case Bill::DebtRepay:
        return true;
    default:
        return false;
    }
}
} // namespace

QVariantList BillExportRowHelper::parseExportRow(const Bill &bill, const ExportRowContext &context)
{
    QVariantList row;
    row.reserve(kColumns);
    row << wrapBillId(bill.id) << time2DateTime(bill.time) << bill.bookName.value_or(QString());
    // With a parent, the parent fills the first category column and the bill's own category the
    // second. Without one, the bill's own category moves to the first and an empty string holds
    // the second, so later columns do not shift.
    if (bill.parentCategory) {
        row << bill.parentCategory->name.value_or(QString()) << nameOr(bill.category, context.otherCategory);
    } else {
        row << nameOr(bill.category, context.otherCategory) << QString();
    }
    row << bill.getTitle(QString(), false);
    // Amount and symbol are chosen by the same test, so a foreign amount is not paired with the
    // base currency unless its own symbol is missing.
    const bool hasCurrency = bill.extra && bill.extra->curr;
    row << (hasCurrency ? bill.extra->curr->srcValue : bill.money);
    row << (hasCurrency && bill.extra->curr->srcSymbol ? *bill.extra->curr->srcSymbol : context.baseCurrency);

    QString from = bill.getDisplayFromAct().value_or(QString());
    QString target = bill.getDisplayTargetAct().value_or(QString());
    // For these types the description can supply an account name that the bill itself lacks.
    if ((from.isEmpty() || target.isEmpty()) && usesAccountDesc(bill.type)) {
        const std::optional<QString> desc = bill.getDescInfo();
        if (desc && desc->contains(QLatin1String("->"))) {
            const QStringList parts = desc->split(QStringLiteral("->"));
            // "Cash -> Card" gives Cash and Card, each used only where that side is still empty.
            // "A->B->C" splits into three parts and is ignored, as it does not say which two are
            // meant.
            if (parts.size() == 2) {
                if (from.isEmpty())
                    from = parts[0].trimmed();
                if (target.isEmpty())
                    target = parts[1].trimmed();
            }
        }
    }
    row << from << target << bill.remark.value_or(QString());
    row << ((bill.type == Bill::Baoxiao && bill.hasBaoxiaoedCompat()) ? QStringLiteral("是") : QString());
    const double fee = bill.extra ? bill.extra->transfee : 0;
    // The sign selects the column: 2.5 is written as a fee of "2.5", -3 as a coupon of "3.0", and
    // 0 leaves both empty.
    row << (fee > 0 ? amountText(fee) : QString()) << (fee < 0 ? amountText(-fee) : QString());
    row << parseUserName(bill, context) << parseBillFlag(bill.extra, context.chinese)
        << parseTags(bill.tagList) << parseRealImageUrls(bill.images)
        << getSourceBillId(bill).value_or(QString());
    return row;
}

QList<std::optional<QString>> BillExportRowHelper::parseImageUrlList(const std::optional<QStringList> &images)
{
    QList<std::optional<QString>> out;
    if (!images)
        return out;
    // Keeps one entry per key, even where no address results, so positions match the input.
    // parseRealImageUrls drops such entries instead.
    for (const QString &key : *images)
        out << Bill::parseLargeImage(key);
    return out;
}

QString BillExportRowHelper::parseRealImageUrls(const std::optional<QStringList> &images)
{
    if (!images)
        return QString();
    QStringList urls;
    for (const QString &key : *images)
        if (const auto url = Bill::parseLargeImage(key))
            urls << *url;
    return urls.join(QLatin1Char('\n'));
}

QString BillExportRowHelper::parseTags(const CowBox<QList<Tag>> &tags)
{
    if (!tags)
        return QString();
    QStringList names;
    for (const Tag &t : *tags)
        names << t.name;
    return names.join(QLatin1Char('#'));
}

QString BillExportRowHelper::parseBillFlag(const CowBox<BillExtra> &extra, bool chinese)
{
    if (!extra)
        return QString();
    // Bit 1 and bit 2 are independent, so a flag of 3 sets both. That case is tested first, or it
    // would be reported as the first one alone.
    const bool notCount = (extra->flag & 1) != 0;
    const bool notBudget = (extra->flag & 2) != 0;
    if (notCount && notBudget)
        return chinese ? QStringLiteral("不计收支&预算") : QStringLiteral("nc&nb");
    if (notCount)
        return chinese ? QStringLiteral("不计收支") : QStringLiteral("nc");
    if (notBudget)
        return chinese ? QStringLiteral("不计预算") : QStringLiteral("nb");
    return QString();
}

QString BillExportRowHelper::parseUserName(const Bill &bill, const ExportRowContext &context)
{
    // A name stored on the bill wins, even an empty one. The signed-in name is used only for that
    // user's own bills, and the empty-id test stops a bill without a user from matching when
    // nobody is signed in.
    if (bill.userName)
        return *bill.userName;
    if (!context.loginUserId.isEmpty() && bill.userid == context.loginUserId)
        return context.loginUserName;
    return QString();
}

QString BillExportRowHelper::wrapBillId(qint64 id)
{
    return QStringLiteral("dv") + QString::number(id);
}

std::optional<QString> BillExportRowHelper::getSourceBillId(const Bill &bill)
{
    if (!bill.extra)
        return std::nullopt;
    // bxsid takes precedence when both ids are set; zero or a negative id counts as none. A bxsid
    // of 42 gives "dv42", the same form as the ID column, so the two can be matched.
    if (bill.extra->bxsid > 0)
        return wrapBillId(bill.extra->bxsid);
    if (bill.extra->refundsid > 0)
        return wrapBillId(bill.extra->refundsid);
    return std::nullopt;
}

QString BillExportRowHelper::amountText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
                                 : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    const double a = std::fabs(value);
    // Exponent form is used from 1e21 upwards and below 1e-6 in size. Zero is excluded, so it is
    // written as "0.0".
    if (a >= 1e21 || (a != 0 && a < 1e-6)) {
        QString t = QString::number(value, 'e', QLocale::FloatingPointShortest);
        // 1.5e-07 reads 1.5e-7.
        const qsizetype e = t.indexOf(QLatin1Char('e'));
        // Skips the "e" and the sign to reach the first exponent digit. In "1.5e-07" that is index
        // 5, where one zero is removed; the loop bound always leaves the last digit.
        qsizetype digits = e + 2;
        while (digits < t.size() - 1 && t[digits] == QLatin1Char('0'))
            t.remove(digits, 1);
        return t;
    }
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole numbers get a decimal part, so 12 becomes "12.0" while 0.1 stays "0.1".
    if (!t.contains(QLatin1Char('.')))
        t += QStringLiteral(".0");
    return t;
}
