/*
 * Turns bills and bill groups into BillRowData, the plain values a row is painted and read aloud
 * from. One builder exists for each form of row: ordinary bill, group header, instalment plan and
 * import. They share the small helpers for tags, flags, images and category names, so these look
 * alike across forms. Nothing is kept between calls, but the group builder takes its group by
 * non-const reference and asks it for title and totals.
 */
#include "ui/billlist/bill_item_row.h"

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/bill_groups.h"
#include "core/bill/bill_display_money.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s/bill.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/category/category_item.h"
#include "utils/date_utils.h"

namespace {
const QString kComma = QStringLiteral("，");

// The name of the linked category wins; the name stored on the bill itself is the fallback, then
// an empty string.
QString categoryName(const Bill &bill)
{
    if (bill.category && bill.category->name)
        return *bill.category->name;
    return bill.catename.value_or(QString());
}

QList<BillRowTag> rowTags(const Bill &bill)
{
    QList<BillRowTag> out;
    if (!bill.tagList)
        return out;
    // A colour that can't be parsed becomes an invalid QColor and the tag is still listed.
    for (const Tag &t : *bill.tagList)
        out.push_back({ t.name, hexToColor(t.color).value_or(QColor()) });
    return out;
}

// Ends in a blank so that text can follow the date directly.
QString dateOf(const Bill &bill, bool fullDate)
{
    return (fullDate ? time2Date(bill.time) : time2ShortDate(bill.time)) + QLatin1Char(' ');
}

// Date, a blank and the remark, unless the bill has no remark at all.
QString dateAndRemark(const Bill &bill)
{
    QString s = time2Date(bill.time);
    if (bill.remark)
        s += QLatin1Char(' ') + *bill.remark;
    return s;
}

QString firstImage(const Bill &bill)
{
    if (!bill.hasImages())
        return {};
    return Bill::parseSmallImage(bill.images->first()).value_or(QString());
}
} // namespace

// A pack with exactly one record stands for that record; a pack with none or several stays itself.
// The result refers into the argument, so it must not outlive the bill passed in.
const Bill &shownBill(const Bill &bill)
{
    if (bill.type == Bill::BaoxiaoPack && bill.packBills && bill.packBills->size() == 1)
        return bill.packBills->first();
    return bill;
}

// The parent name is passed only when the full category setting is on and the bill has a parent
// category; otherwise getTitle receives an empty string.
QString billRowTitle(const Bill &bill, const BillDisplaySettings &settings)
{
    QString parent;
    if (settings.fullCategory && bill.parentCategory)
        parent = bill.parentCategory->name.value_or(QString());
    return bill.getTitle(parent);
}

QString billFlagLabel(const Bill &bill)
{
    const bool notCount = bill.isNotCount();
    const bool notBudget = bill.isNotBudget();
    // Both flags together have their own label, so this test must come before the single ones.
    if (notCount && notBudget)
        return S::bill_flag_both_short();
    if (notCount)
        return S::bill_flag_not_count_short();
    if (notBudget)
        return S::bill_flag_not_budget_short();
    return {};
}

BillMoneySpans BillViewHelper::getBillMoney(const Bill &bill)
{
    const BillMoneyItems items = BillDataHelper::getDisplayMoney(bill);
    BillMoneySpans spans;
    // The same test makes makeBillItemRow strike the category title through, so the money text and
    // the strike change together.
    spans.first = bill.hasBaoxiaoedCompat() ? items.realMoneyPlainStr : items.realMoneyStr;
    spans.firstType = items.moneyType;
    const QString account = bill.getDescInfo().value_or(QString());
    QString notes;
    // The brackets appear only with something inside: account "Cash" with notes "a" and "b" gives
    // "Cash(a, b)", without notes just "Cash".
    if (!items.extraTexts.isEmpty())
        notes = QLatin1Char('(') + items.extraTexts.join(QStringLiteral(", ")) + QLatin1Char(')');
    spans.second = account + notes;
    return spans;
}

// Fields are read from the bill that shownBill picks, so a pack of one gets that record's id, type
// and actions, while a larger pack offers no actions. A check handler takes precedence over dot
// and icon as the prefix, and also switches the actions off, since the row then serves for
// selecting.
BillRowData makeBillItemRow(
    int index, const Bill &given, const BillItemOptions &options, const BillDisplaySettings &settings)
{
    (void)index;
    BillRowData d;
    // Has to come before shownBill, which would return the empty pack itself. Only form and id are
    // set; all other fields keep their defaults, including the empty spoken label.
    if (given.type == Bill::BaoxiaoPack && (!given.packBills || given.packBills->isEmpty())) {
        d.form = BillRowForm::Empty;
        d.billId = given.id;
        return d;
    }
    const Bill &bill = shownBill(given);
    d.billId = bill.id;
    d.billType = bill.type;
    d.showIcon = settings.showIcon;

    // Left part.
    if (options.onCheckClicked)
        d.prefix = BillRowPrefix::Check;
    else if (options.withPrefixDot)
        d.prefix = settings.showIcon ? BillRowPrefix::Icon : BillRowPrefix::Dot;
    else
        d.prefix = BillRowPrefix::Gap;
    d.checked = options.isChecked;
    d.mainListBatch = options.isMainListBatch;
    d.iconPath = categoryIconAddressForBill(
        bill.type, bill.category ? std::optional<Category>(*bill.category) : std::nullopt)
                     .value_or(QString());

    // Title and second-line text.
    const QString categoryTitle = billRowTitle(bill, settings);
    // An empty remark does not count, or the row would have a blank title.
    const bool remarkFirst = settings.remarkFirst && bill.remark && !bill.remark->isEmpty();
    const bool struck = bill.hasBaoxiaoedCompat();
    d.notSynced = bill.status == Bill::StatusChanged;
    if (remarkFirst) {
        d.title = *bill.remark;
        d.subtitle = categoryTitle;
        // Remark and category title have changed places, so the strike follows the category title
        // into the second line.
        d.subtitleIsTitle = true;
        d.subtitleStruck = struck;
    } else {
        d.title = categoryTitle;
        d.titleStruck = struck;
        d.titleDimmed = bill.type == Bill::Refund;
        if (bill.remark && !bill.remark->isEmpty())
            d.subtitle = *bill.remark;
    }
    // First character of the category name, or nothing if there is no name.
    d.placeholder = categoryName(bill).left(1);

    // Marks.
    const bool hasTags = bill.tagList && !bill.tagList->isEmpty();
    d.flagLabel = billFlagLabel(bill);
    // With tags present the flag moves down to the line they occupy.
    d.flagInThirdLine = hasTags;
    if (options.showDate)
        d.dateText = dateOf(bill, options.fullDate);
    d.hasImages = bill.hasImages();
    d.imageUrl = firstImage(bill);
    d.otherUser = bill.userid != SessionContext::instance().loginUserId();

    // Money.
    const BillMoneySpans money = BillViewHelper::getBillMoney(bill);
    d.moneyText = money.first;
    d.moneyType = money.firstType;
    d.moneyText2 = money.second;

    // Third line.
    if (options.forAsset && bill.bookId != -1 && bill.bookName && !bill.bookName->isEmpty())
        d.bookName = *bill.bookName;
    d.tags = rowTags(bill);

    // Frame.
    d.withDivider = options.withDivider;
    d.v2Style = options.isV2Style;
    d.firstInGroup = options.isFirstInGroup;
    d.inV2Sheet = options.isInV2Sheet;
    d.background = options.backgroundColor;
    // For a pack of one, bill and given are different objects and the mark may sit on either.
    d.lastInGroup = bill.isLastInGroup || given.isLastInGroup;
    d.border = options.border;

    // Accessibility.
    d.actions = options.actions && !options.onCheckClicked && bill.type != Bill::BaoxiaoPack;
    const BillMoneyItems items = BillDataHelper::getDisplayMoney(bill);
    // The spoken text takes the numeric amount, not the formatted string shown in the row.
    d.a11yLabel = A11ySemantics::billSummary(bill.getDescInfo().value_or(QString()), categoryName(bill),
        bill.remark.value_or(QString()), bill.type, items.realMoney);
    const QString trimmed = bill.remark.value_or(QString()).trimmed();
    // No id is set for a missing or blank remark. A remark of " lunch " gives
    // "transaction_item_lunch".
    if (!trimmed.isEmpty())
        d.a11yId = QStringLiteral("transaction_item_") + trimmed;
    return d;
}

BillRowData buildCommonGroup(
    const QString &title, const std::optional<QString> &total, const BillGroupOptions &options)
{
    BillRowData d;
    d.form = BillRowForm::Group;
    d.isGroup = true;
    d.groupTitle = title;
    d.groupTotal = total.value_or(QString());
    d.collapsed = options.isCollapsed;
    d.groupV2 = options.isV2;
    d.groupClickable = options.clickable;
    d.topMargin = options.topMargin;
    // A label that is set wins even if it is empty; only an unset one is composed from title and
    // total.
    if (options.semanticsLabel) {
        d.a11yLabel = *options.semanticsLabel;
    } else {
        QStringList parts;
        for (const QString &s : { d.groupTitle, d.groupTotal }) {
            // Skipping empty parts avoids a stray comma: a title without a total is read as the
            // title alone.
            if (!s.isEmpty())
                parts << s;
        }
        d.a11yLabel = parts.join(kComma);
    }
    return d;
}

BillRowData buildBillGroup(AbsBillGroup &group, const BillGroupOptions &options)
{
    const bool debt = dynamic_cast<BillGroupDebt *>(&group) != nullptr;
    const QString title = group.getTitle();
    // While the figures are pending the totals are not asked for; the header shows and speaks its
    // title only.
    if (group.figuresPending) {
        BillGroupOptions o = options;
        o.semanticsLabel = title;
        return buildCommonGroup(title, QString(), o);
    }
    // Debt groups show no total, yet their income and spending still go into the spoken label
    // below.
    const QString total = debt ? QString() : group.getTotal();
    const QString sign = group.currency && !group.currency->isEmpty()
        ? CurrencyHelper::getCurrencySign(group.currency)
        : AbsBillGroup::baseCurrencySign();
    BillGroupOptions o = options;
    // Replaces any label the caller put into the options, which are copied so that the caller's
    // own stay unchanged.
    o.semanticsLabel = A11ySemantics::billGroupLabel(
        sign, title, group.statSet.totalBaoXiao, group.getTotalIncome(), group.getTotalSpend());
    return buildCommonGroup(title, total, o);
}

BillRowData buildInstallmentPlanBillItemRow(const Bill &bill, int index, bool toCome)
{
    BillRowData d;
    d.form = BillRowForm::InstallmentPlan;
    d.billId = bill.id;
    d.billType = bill.type;
    d.moneyType = bill.type;
    // The index counts from 0 and the plan number from 1, so index 0 is shown as 1.
    d.planNumber = index + 1;
    d.toCome = toCome;
    d.title = bill.getTitle();
    d.subtitle = dateAndRemark(bill);
    d.hasImages = bill.hasImages();
    d.imageUrl = firstImage(bill);
    d.tags = rowTags(bill);
    d.moneyText = formatMoney(bill.money, bill.type);
    d.moneyText2 = bill.getDescInfo().value_or(QString());
    d.withDivider = true;
    d.a11yLabel = A11ySemantics::billSummary(
        d.moneyText2, categoryName(bill), bill.remark.value_or(QString()), bill.type, bill.money);
    return d;
}

// Takes the bill as given, without unwrapping a pack through shownBill.
BillRowData buildImportBillItemRow(const Bill &bill, const std::optional<CornerRadii> &border, bool showTags)
{
    BillRowData d;
    d.form = BillRowForm::Import;
    d.billId = bill.id;
    d.billType = bill.type;
    d.moneyType = bill.type;
    d.title = bill.getTitle();
    // The category is added only for bills that need one and have a stored name: title "A" and
    // name "B" give "A-B".
    if (bill.needCategory() && bill.catename && !bill.catename->isEmpty())
        d.title += QLatin1Char('-') + *bill.catename;
    d.titleStruck = bill.hasBaoxiaoedCompat();
    d.hasImages = bill.hasImages();
    d.imageUrl = firstImage(bill);
    d.flagLabel = billFlagLabel(bill);
    d.subtitle = dateAndRemark(bill);
    if (showTags)
        d.tags = rowTags(bill);
    d.moneyText = formatMoney(bill.money);
    d.moneyText2 = bill.getDescInfo().value_or(QString());
    d.notSynced = bill.status == Bill::StatusChanged;
    d.border = border;
    d.withDivider = true;
    // The remark counts here as soon as it is set, even if it is empty, unlike in makeBillItemRow.
    d.compact = !d.moneyText2.isEmpty() || bill.remark.has_value() || d.notSynced;
    d.a11yLabel = A11ySemantics::billSummary(
        d.moneyText2, categoryName(bill), bill.remark.value_or(QString()), bill.type, bill.money);
    return d;
}
