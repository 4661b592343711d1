/*
 * Turns the items of a statistics object into a flat list of finished rows that views read through
 * the model interface. The setters only store their input; rebuild drops all rows and makes them
 * anew inside a model reset, so a new input shows up only then. Rows refer back to the statistics
 * by index, which holds only while the item list stays as it was at the last rebuild. The slide
 * state lives in the rows: openSlide, closeSlide and setSlideFocus change it between rebuilds and
 * report it with dataChanged. Since that state is tied to row positions, a rebuild always begins
 * with every row closed.
 */
#include "ui/asset/preview/asset_list_model.h"

#include "core/asset/asset_icons.h"

#include "asset/asset_stat.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/animations.h"
#include "utils/date_utils.h"

#include <algorithm>

namespace {
// The drawer motion of a sliding row.
constexpr int kSlideMs = 180;
} // namespace

namespace {

QDate clockToday()
{
    return fromSeconds(nowSeconds()).date();
}

// The card whose limit applies: the owning card of a shared limit.
const Asset &limitCard(const Asset &card)
{
    // The result refers to `card` or to the asset its credit info points to, so it must not be
    // kept longer than `card`.
    return card.creditInfo && card.creditInfo->shareAsset ? *card.creditInfo->shareAsset : card;
}

} // namespace

AssetListModel::AssetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The checks run in a fixed order: no next date gives an empty text, then a repayment made this
// month, then a card that owes nothing, and only then the count of days.
QString AssetListModel::payDateText(const Asset &card, const QDate &today, bool *urgent)
{
    // Cleared first, so that every early return below leaves the flag false.
    if (urgent)
        *urgent = false;
    const std::optional<QDateTime> next = CreditInfo::getNextPayDate(card.creditInfo);
    if (!next)
        return {};
    // Repaid means a repayment in this very year and month before the date.
    if (Asset::isHasPay(*next, card.lastPayTime.value_or(0), today.year(), today.month()))
        return S::asset_credit_has_pay();
    // Nothing is owed at zero or above, instalments included. This comes after the repaid check,
    // so a card paid back to zero this month still reads as repaid.
    if (card.getMoneyWithInstalment() >= 0)
        return {};
    const int days = CreditInfo::getNextPayDayCount(*next);
    // Day 0 has its own text below but is not urgent: 0 gives false, 1 to 3 give true, 4 gives
    // false.
    if (urgent)
        *urgent = days >= 1 && days <= 3;
    switch (days) {
    case 0:
        return S::asset_pay_today();
    case 1:
        return S::asset_pay_tomorrow();
    case 2:
        return S::asset_pay_day2();
    default:
        return S::asset_pay_day_x_prefix() + QString::number(days) + S::asset_pay_day_x_suffix();
    }
}

// Repeats the conditions under which headerRow fills the grace and instalment lines, and the two
// must change together: rebuild uses this answer to drop the divider of the account below. It
// reads _stat unchecked, so it may be called only with statistics set.
bool AssetListModel::hasExtraLines(const AssetItem &header) const
{
    if (!header.visible)
        return false;
    const bool creditHeader = header.isTypeHeader() && *header.type == Asset::typeCredit;
    if (!creditHeader && !header.showCreditInfo)
        return false;
    // The grace line may stand under either kind of header, the instalment line only where
    // showCreditInfo is set.
    return _grace.has_value() || (header.showCreditInfo && _stat->installMoney > 0);
}

AssetListRow AssetListModel::headerRow(const AssetItem &item, int index) const
{
    AssetListRow row;
    row.kind = AssetListRow::GroupHeader;
    row.itemIndex = index;
    row.title = item.getName();
    row.folded = !item.visible;
    // A header without a group must carry a type, because it is dereferenced here.
    row.identifier = item.group ? QStringLiteral("asset_group_") + item.group->id
                                : QStringLiteral("asset_type_") + QString::number(*item.type);
    // While amounts still need converting, totalText stays empty. Otherwise a header without a
    // currency set shows a formatted zero.
    if (!_stat->needConvertCurrency()) {
        const double total = item.currencySet ? item.currencySet->getMoneyInBase(_stat->priceMap.get()) : 0;
        row.totalText = formatMoney(total, -1, CurrencyHelper::getCommonCurrencySign());
    }
    // The total stays in the row while amounts are hidden, so this flag is the row's only sign
    // that it must be covered. An account row leaves its moneyText empty instead.
    row.masked = !_amountVisible;
    const bool creditHeader = item.isTypeHeader() && *item.type == Asset::typeCredit;
    if ((creditHeader || item.showCreditInfo) && item.visible) {
        if (_grace)
            row.grace = _grace;
        const double install = item.showCreditInfo ? _stat->installMoney : 0;
        // The stored sum is positive and shown as money owed: 1200 is formatted as -1200.
        if (install > 0)
            row.installmentText = formatMoney(-install);
    }
    row.a11yLabel = A11ySemantics::assetGroupSummary(!_amountVisible, row.folded, row.title, row.totalText);
    return row;
}

// Needs an item with an asset. `afterExtraHeader` takes away the divider on top when the header
// above already ends in extra lines.
AssetListRow AssetListModel::accountRow(const AssetItem &item, int index, bool afterExtraHeader) const
{
    const Asset &a = *item.asset;
    AssetListRow row;
    row.kind = AssetListRow::Account;
    row.itemIndex = index;
    row.assetId = a.assetId;
    row.identifier = QStringLiteral("asset_item_") + QString::number(a.assetId);
    row.isCredit = a.type == Asset::typeCredit;
    row.iconPath = AssetIcons::pathOf(a.icon, a.type, a.stype);
    row.name = a.name;
    row.masked = !_amountVisible;
    row.moneyText = _amountVisible ? CurrencyHelper::getAssetMoneyFormat(a) : QString();
    row.lastInGroup = a.isLastInGroup;
    row.topDivider = !afterExtraHeader;
    const bool hidden = a.status != Asset::statusNormal;
    const bool notCounted = a.incount != 1;

    QString payHint;
    std::optional<QString> available;
    if (row.isCredit) {
        // A day set with setToday wins over the clock, which fixes the month that counts for a
        // repayment.
        row.payDateText = payDateText(a, _today.isValid() ? _today : clockToday(), &row.payDateUrgent);
        const Asset &owner = limitCard(a);
        // A missing limit becomes -1 and means no limit, so that a limit of 0 stays a real one.
        const double limit = owner.creditInfo ? owner.creditInfo->limit.value_or(-1) : -1;
        row.hasLimit = limit >= 0;
        if (row.hasLimit) {
            // The credit left is asked of this card, while the limit comes from the owner. With a
            // limit of 10000, 2500 left gives a share of 0.25, 12000 left is clamped to 1, and
            // -300 left gives a full overdrawn bar with 0 as the amount.
            double left = a.getAvailable();
            if (left <= 0) {
                row.overdrawn = true;
                row.share = 1;
                left = 0;
            } else {
                // A zero limit can still have credit left, for example after an overpayment, and
                // must not be divided by.
                row.share = limit == 0 ? 0 : std::clamp(left / limit, 0.0, 1.0);
            }
            const QString amount = formatMoney(left, -1, CurrencyHelper::getAssetSign(&owner));
            // While amounts are hidden the caption stays without its number, and `available` stays
            // unset so that the spoken summary gets no number either.
            row.availableText
                = S::asset_credit_available() + QLatin1Char(':') + (_amountVisible ? amount : QString());
            if (_amountVisible)
                available = amount;
        }
        QStringList hints;
        if (!row.payDateText.isEmpty())
            hints << row.payDateText;
        if (!row.hasLimit)
            hints << S::asset_credit_no_limit();
        payHint = hints.join(QStringLiteral("，"));
        if ((a.creditInfo && a.creditInfo->shareid) || (a.creditInfo && a.creditInfo->shareMoney))
            row.labels << AssetListLabel::sharedLimit();
    }
    // _showHideLabel only governs the drawn label; the spoken summary is told of the hidden state
    // in any case.
    if (hidden && _showHideLabel)
        row.labels << AssetListLabel::hidden();
    if (notCounted)
        row.labels << AssetListLabel::notInCount();

    QString spokenName = a.name;
    if (a.isDebtLoan() && a.stype == Asset::stypeDebt)
        spokenName = S::debt() + QLatin1Char('-') + a.name;
    else if (a.isDebtLoan() && a.stype == Asset::stypeLoan)
        spokenName = S::loan() + QLatin1Char('-') + a.name;
    row.a11yLabel = A11ySemantics::assetSummary(CurrencyHelper::getAssetMoneyFormat(a), spokenName,
        !_amountVisible, available, hidden, notCounted,
        payHint.isEmpty() ? std::nullopt : std::optional<QString>(payHint));
    return row;
}

// Keeps the order of `kinds`. The status matters only for the hide action, whose text offers to
// undo the hiding when the account is not in normal status.
QList<AssetSlideAction> AssetListModel::slideActionsFor(
    const QList<AssetSlideAction::Kind> &kinds, int status)
{
    QList<AssetSlideAction> out;
    for (AssetSlideAction::Kind kind : kinds) {
        switch (kind) {
        case AssetSlideAction::Edit:
            out << AssetSlideAction { kind, S::common_edit(), QStringLiteral("asset_slide_edit") };
            break;
        case AssetSlideAction::Delete:
            out << AssetSlideAction { kind, S::common_delete(), QStringLiteral("asset_slide_delete") };
            break;
        case AssetSlideAction::Hide:
            out << AssetSlideAction { kind,
                status != Asset::statusNormal ? S::asset_cancel_hide() : S::asset_hide(),
                QStringLiteral("asset_slide_hide") };
            break;
        case AssetSlideAction::Sort:
            out << AssetSlideAction { kind, S::common_sort(), QStringLiteral("asset_slide_sort") };
            break;
        }
    }
    // Without hide and sort the row is not wrapped in a sliding row at all.
    const bool slides = kinds.contains(AssetSlideAction::Hide) || kinds.contains(AssetSlideAction::Sort);
    // Edit and delete alone thus give an empty list, and openSlide refuses a row with no actions.
    return slides ? out : QList<AssetSlideAction> {};
}

// Returns whether the row is open afterwards, so asking for the row already open gives true and
// starts no second animation.
bool AssetListModel::openSlide(int row)
{
    if (row < 0 || row >= _rows.size() || _rows[row].kind != AssetListRow::Account
        || _rows[row].slideActions.isEmpty())
        return false;
    if (_openSlide == row)
        return true;
    // Has to come before _openSlide is set, because closeSlide reads it to find the row to close.
    closeSlide();
    _openSlide = row;
    _rows[row].slideOpen = true;
    _rows[row].slideFocus = -1;
    animateSlide(row, 1);
    return true;
}

// Starts from the progress drawn at this moment, so a row turned round halfway, say at 0.6, moves
// on from there without a jump.
void AssetListModel::animateSlide(int row, double to)
{
    // The pointer is null when the row has no entry or its animation is already deleted.
    if (QVariantAnimation *old = _slideAnims.take(row))
        old->stop();
    const double from = _rows[row].slideProgress;
    // The hit areas follow the drawn offset, so a tap lands where it is seen.
    _slideAnims.insert(
        row, Animations::run(this, from, to, kSlideMs, QEasingCurve::OutCubic, [this, row](double v) {
            // The animation knows its row only by position, which may no longer exist.
            if (row >= _rows.size())
                return;
            _rows[row].slideProgress = v;
            emit dataChanged(index(row), index(row));
        }));
}

void AssetListModel::closeSlide()
{
    if (_openSlide < 0)
        return;
    const int row = _openSlide;
    // Cleared before dataChanged goes out, so whoever reacts to it already finds no open row.
    // slideOpen also turns false at once, while slideProgress still runs down to 0.
    _openSlide = -1;
    if (row < _rows.size()) {
        _rows[row].slideOpen = false;
        _rows[row].slideFocus = -1;
        emit dataChanged(index(row), index(row));
        animateSlide(row, 0);
    }
}

void AssetListModel::setSlideFocus(int action)
{
    if (_openSlide < 0)
        return;
    AssetListRow &row = _rows[_openSlide];
    // With four actions, 7 becomes 3 and -1 becomes 0. The upper bound cannot fall below 0, since
    // a row without actions never opens.
    row.slideFocus = std::clamp(action, 0, int(row.slideActions.size()) - 1);
    emit dataChanged(index(_openSlide), index(_openSlide));
}

void AssetListModel::rebuild()
{
    beginResetModel();
    _openSlide = -1;
    // Stopped before the rows go: a running animation would write its progress into whichever
    // account takes that position next.
    for (QVariantAnimation *a : std::as_const(_slideAnims))
        if (a)
            a->stop();
    _slideAnims.clear();
    _rows.clear();
    if (_withCards) {
        AssetListRow top;
        top.kind = AssetListRow::TopHeader;
        top.identifier = QStringLiteral("asset_top_header");
        _rows << top;
        AssetListRow sheet;
        sheet.kind = AssetListRow::BalanceSheetCard;
        sheet.identifier = QStringLiteral("asset_balance_sheet_card");
        _rows << sheet;
        AssetListRow debt;
        debt.kind = AssetListRow::DebtLoanCard;
        debt.identifier = QStringLiteral("debt_loan_entry");
        _rows << debt;
    }

    bool anyRow = false;
    if (_stat) {
        const auto &items = _stat->itemList;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const AssetItem &item = items[i];
            // Counts items that are skipped below as well, so the closing guide appears only when
            // the statistics have no items or are not set.
            anyRow = true;
            if (item.isHeader()) {
                // Debts and loans are listed on their own page.
                if (item.isTypeHeader() && *item.type == Asset::typeDebtLoan)
                    continue;
                _rows << headerRow(item, i);
                continue;
            }
            // A folded header keeps its own row while its accounts, no longer visible, are left
            // out. An item that is not a header must have an asset.
            if (!item.visible || item.asset->isDebtLoan())
                continue;
            // Looks at the item before this one in the statistics, not at the last row added, so
            // only an account directly after its header is affected.
            const bool afterExtra = i > 0 && items[i - 1].isHeader() && hasExtraLines(items[i - 1]);
            AssetListRow row = accountRow(item, i, afterExtra);
            row.status = item.asset->status;
            row.slideActions = slideActionsFor(_slideKinds, row.status);
            row.slideRatio = !_narrow ? 0.5 : (row.status == Asset::statusHidden ? 0.85 : 0.7);
            _rows << row;
        }
    }
    // Added in every case, so a rebuilt list has at least one row.
    AssetListRow footer;
    footer.kind = AssetListRow::Footer;
    footer.identifier = QStringLiteral("asset_list_footer");
    footer.empty = !anyRow;
    footer.title = anyRow ? QString() : S::asset_close_guide();
    _rows << footer;
    endResetModel();
}

int AssetListModel::rowOf(const QString &identifier) const
{
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows[i].identifier == identifier)
            return i;
    return -1;
}

// The itemIndex of -1 keeps the cards and the footer out. A header's index is valid, so what comes
// back there is whatever asset its item holds, and callers must be ready for null.
std::shared_ptr<Asset> AssetListModel::accountAt(int row) const
{
    if (!_stat || row < 0 || row >= _rows.size())
        return nullptr;
    const int item = _rows[row].itemIndex;
    if (item < 0 || item >= int(_stat->itemList.size()))
        return nullptr;
    return _stat->itemList[size_t(item)].asset;
}

int AssetListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : _rows.size();
}

QVariant AssetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const AssetListRow &row = _rows[index.row()];
    switch (role) {
    case RowRole:
        return QVariant::fromValue(row);
    case IdentifierRole:
        return row.identifier;
    case KindRole:
        return int(row.kind);
    case ItemIndexRole:
        return row.itemIndex;
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        // Rows without a spoken label fall back to the title, which for the footer is the closing
        // guide or empty.
        return row.a11yLabel.isEmpty() ? row.title : row.a11yLabel;
    default:
        return {};
    }
}
