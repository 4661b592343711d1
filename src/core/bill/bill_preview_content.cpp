/*
 * Turns a bill and its formatted amounts into the title, actions and ordered rows of a preview.
 * Two public entry points share one private builder and differ in a flag that changes how currency
 * transfers and owners are shown. The builder appends a row only when its data exists, so callers
 * look rows up by kind and must expect some to be absent. The small label, flag and account
 * helpers are pure functions of the bill or its type.
 */
#include "core/bill/bill_preview_content.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

namespace {
using Row = BillPreviewContent::Row;
using RowKind = BillPreviewContent::RowKind;
using Tap = BillPreviewContent::Tap;

Row makeRow(RowKind kind, QString label, QString value, bool arrow = false, Tap tap = Tap::None)
{
    Row r;
    r.kind = kind;
    r.label = std::move(label);
    r.value = std::move(value);
    r.arrow = arrow;
    r.tap = tap;
    return r;
}

bool isTransferLike(int type)
{
    return type == Bill::Transfer || type == Bill::CreditRepay;
}
} // namespace

QString BillPreviewContent::titleFor(int type)
{
    if (type == Bill::Refund)
        return S::bill_preview_title_refund();
    if (type == Bill::BaoxiaoRecord)
        return S::bill_preview_title_ed_baoxiao();
    return S::bill_preview_title();
}

QList<BillPreviewContent::Action> BillPreviewContent::actionsFor(const Bill &bill)
{
    QList<Action> out;
    // A folded reimbursement pack is no bill of its own: nothing to edit or delete.
    if (bill.type == Bill::BaoxiaoPack)
        return out;
    // Copy and Refund depend on the bill, while Edit and Delete are offered for everything but a
    // pack. Whether an edit is allowed is not decided here.
    if (bill.canCopy())
        out << Action::Copy;
    if (bill.canRefund())
        out << Action::Refund;
    out << Action::Edit << Action::Delete;
    return out;
}

std::optional<QString> BillPreviewContent::flagText(const Bill &bill)
{
    const bool notCount = bill.isNotCount();
    const bool notBudget = bill.isNotBudget();
    if (notCount && notBudget)
        return S::bill_flag_both();
    if (notCount)
        return S::bill_flag_not_count_short();
    if (notBudget)
        return S::bill_flag_not_budget_short();
    return std::nullopt;
}

bool shouldBillPreviewOverHalf(const Bill &bill)
{
    const qsizetype remark = bill.remark ? bill.remark->size() : 0;
    // The platform alone earns no point; the bill must also belong to a pack.
    const bool planned = (bill.platform == Bill::PlatformInstallment || bill.platform == Bill::PlatformRepeat)
        && bill.packId > 0;
    // A long remark scores twice, by being present and by reaching 40 characters. A reimbursed and
    // refunded bill still scores once.
    const bool points[] = {
        remark > 0,
        remark >= 40,
        bill.tagList && !bill.tagList->isEmpty(),
        bill.hasImages(),
        bill.userName && !bill.userName->isEmpty(),
        bill.hasBaoxiaoedCompat() || bill.hasRefunded(),
        planned,
    };
    int score = 0;
    for (const bool p : points)
        score += p ? 1 : 0;
    // Three points are needed: a 45-character remark with one tag gives 3 and passes, while a
    // 10-character remark with one tag gives 2 and does not.
    return score > 2;
}

QString BillPreviewContent::moneyLabel(const Bill &bill)
{
    if (bill.type == Bill::CreditRepay)
        return S::title_pay_money();
    // With currency data the amount is labelled as the outgoing side, since the received amount
    // can differ.
    if (bill.type == Bill::Transfer)
        return bill.getCurrencyExtra() ? S::title_transfer_out_amount() : S::tranfser_money();
    return S::money();
}

QString BillPreviewContent::accountLabel(int type)
{
    if (type == Bill::Baoxiao || type == Bill::Spend || type == Bill::InterestExpense)
        return S::spend_asset();
    if (type == Bill::Income || type == Bill::BaoxiaoRecord)
        return S::baoxiao_in_assest();
    return S::common_asset();
}

QList<qint64> BillPreviewContent::accountIdsOf(const Bill &bill)
{
    // The order is part of the result: the account comes before the target for a receipt, but
    // after the source for a repayment. The default passes all three fields on unchecked, so unset
    // ids can be among them.
    switch (bill.type) {
    case Bill::DebtReceive:
        return { bill.assetid, bill.targetid };
    case Bill::DebtRepay:
        return { bill.fromid, bill.assetid };
    case Bill::InterestExpense:
    case Bill::InterestIncome:
        return { bill.assetid };
    default:
        return { bill.assetid, bill.fromid, bill.targetid };
    }
}

// The pointer leads into rows, so it holds only while this content lives and its rows are not
// changed. Null means no row of that kind was built.
const BillPreviewContent::Row *BillPreviewContent::row(RowKind kind) const
{
    for (const Row &r : rows) {
        if (r.kind == kind)
            return &r;
    }
    return nullptr;
}

BillPreviewContent BillPreviewContent::build(const Bill &bill, const Money &money, bool signedIn)
{
    return build(bill, money, signedIn, false);
}

BillPreviewContent BillPreviewContent::buildV2(const Bill &bill, const Money &money, bool signedIn)
{
    return build(bill, money, signedIn, true);
}

BillPreviewContent BillPreviewContent::build(const Bill &bill, const Money &money, bool signedIn, bool v2)
{
    BillPreviewContent c;
    c.title = titleFor(bill.type);
    c.actions = actionsFor(bill);

    const std::optional<CurrencyExtra> curr = bill.getCurrencyExtra();
    // This flag guards every later use of curr, so it must keep the has_value test. It stays false
    // in v2, where a currency transfer gets a single amount row.
    const bool currencyTransfer = !v2 && isTransferLike(bill.type) && curr.has_value();
    const double fee = bill.extra ? bill.extra->transfee : 0;

    // In v2 a transfer keeps the plain amount label, as there is no received row to set it
    // against.
    const QString label = v2 && bill.type == Bill::Transfer ? S::tranfser_money() : moneyLabel(bill);
    Row m = makeRow(RowKind::Money, label, money.total);
    if (currencyTransfer) {
        // The stored amount in the source currency; fee and received amount get rows of their own.
        m.value = formatMoney(bill.money, bill.type, CurrencyHelper::getCurrencySign(curr->srcSymbol));
        if (money.currencyHint && !money.currencyHint->isEmpty())
            m.lines << *money.currencyHint;
    } else {
        if (money.currencyHint && !money.currencyHint->isEmpty())
            m.lines << *money.currencyHint;
        if (!money.extraTexts.isEmpty())
            m.lines << money.extraTexts.join(QStringLiteral(", "));
    }
    // Lines and flag text have to be complete before the append, because the list takes a copy of
    // the row.
    m.flagText = flagText(bill);
    c.rows << m;

    // The sign picks the label and the value is shown without it: a fee of -5 becomes a coupon row
    // of 5, in the source currency. Zero adds no row.
    if (currencyTransfer && fee != 0) {
        c.rows << makeRow(RowKind::FeeOrCoupon, fee > 0 ? S::fee() : S::coupon_short(),
            formatMoney(std::abs(fee), -1, CurrencyHelper::getCurrencySign(curr->srcSymbol)));
    }
    // The received row needs both a target symbol and a positive amount, so incomplete currency
    // data leaves it out.
    if (currencyTransfer && curr->targetSymbol && !curr->targetSymbol->isEmpty() && curr->targetValue > 0) {
        c.rows << makeRow(RowKind::Received, S::title_transfer_in_amount(),
            formatMoney(curr->targetValue, -1, CurrencyHelper::getCurrencySign(curr->targetSymbol)));
    }

    // Without a category the row shows the bill's title as its type and cannot be tapped. A
    // reimbursement record that has a category gets no category row at all.
    const bool hasCategory = bill.category.has_value();
    if (!hasCategory)
        c.rows << makeRow(RowKind::Category, S::str_type(), bill.getTitle());
    else if (bill.type != Bill::BaoxiaoRecord)
        c.rows << makeRow(RowKind::Category, S::category(), bill.getTitle(), true, Tap::CategoryStat);

    // v2 keeps the owner row even for an empty name; otherwise an empty name drops it.
    if (bill.userName && (v2 || !bill.userName->isEmpty()))
        c.rows << makeRow(RowKind::Owner, S::bill_owner(), *bill.userName, true, Tap::MemberStat);

    // The source row needs a signed-in user. Instalment and repeat bills also need a pack id and
    // lead to their lists, while an automatic bill needs no pack and its row has no tap target.
    if (signedIn) {
        if (bill.platform == Bill::PlatformInstallment && bill.packId > 0)
            c.rows << makeRow(
                RowKind::Source, S::bill_source_short(), S::installment_list_title(), true, Tap::Instalments);
        else if (bill.packId > 0 && bill.platform == Bill::PlatformRepeat)
            c.rows << makeRow(
                RowKind::Source, S::bill_source_short(), S::repeattask_list_title(), true, Tap::RepeatTasks);
        else if (bill.platform == Bill::PlatformAuto)
            c.rows << makeRow(RowKind::Source, S::bill_source_short(), S::dovane_auto_title());
    }

    // The account row is always present, with the "none" text standing in for a missing or empty
    // description.
    const std::optional<QString> desc = bill.getDescInfo();
    c.rows << makeRow(RowKind::Account, accountLabel(bill.type),
        desc && !desc->isEmpty() ? *desc : S::common_none(), false, Tap::Accounts);

    Row t = makeRow(RowKind::Time, bill.type == Bill::BaoxiaoRecord ? S::baoxiao_time() : S::time(),
        time2DateTimeNoSecond(bill.time));
    // The creation time is an extra line under the bill's own time, left out when it is 0 or
    // negative.
    if (bill.createtime > 0)
        t.lines << S::created_at() + QStringLiteral(" ") + time2DateTimeNoSecond(bill.createtime);
    c.rows << t;

    if (bill.tagList && !bill.tagList->isEmpty()) {
        Row tags = makeRow(RowKind::Tags, S::tag(), QString());
        for (const Tag &tag : *bill.tagList)
            tags.lines << tag.name;
        c.rows << tags;
    }
    if (bill.hasImages())
        c.rows << makeRow(RowKind::Images, S::image(), S::a11y_stat_image_count(int(bill.images->size())));
    if (bill.remark && !bill.remark->isEmpty())
        c.rows << makeRow(RowKind::Remark, S::remark(), *bill.remark, false, Tap::CopyRemark);

    // These are the same two types for which BillLinksLoader::sourceIdOf reads a source id, so the
    // two must change together.
    c.showSourceSection = bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord;
    const bool baoxiao = bill.hasBaoxiaoedCompat();
    const bool refunded = bill.hasRefunded();
    // The combined case has to come first, or a bill with both kinds of record would get the title
    // of only one. With neither, recordsTitle keeps its default.
    if (baoxiao && refunded)
        c.recordsTitle = S::baoxiao_ed_refund_title_records();
    else if (baoxiao)
        c.recordsTitle = S::baoxiao_ed_title_records();
    else if (refunded)
        c.recordsTitle = S::refund_title_records();
    // The test is by number: a type above BaoxiaoPack asks for an upgrade, so adding support for a
    // higher type means raising this bound.
    c.needUpgrade = bill.type > Bill::BaoxiaoPack;
    return c;
}
