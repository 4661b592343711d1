/*
 * A bill-list sheet for one account over the date filter, whose extra header shows the account's
 * inflow and outflow. The flow line is computed afresh from the items held at that moment, so each
 * header refresh brings it in step with the list. When the initial value is asked for, that amount
 * enters the flows, and a divider and an account row appear below the line.
 */
#include "ui/billsheets/bill_list_by_asset_v2.h"

#include "bean/billlist/range_bill_list_single_group.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/statistics/controls/asset_init_value_widget.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BillListByAssetV2::BillListByAssetV2(
    BillListFilterOptions options, Asset asset, bool withInitValue, QWidget *parent)
    : BillListSheetV2(std::move(options), Look {}, parent)
    , _asset(std::move(asset))
    , _withInitValue(withInitValue)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByAssetV2::load()
{
    // Only the user, the account and the date filter narrow this read; the rest of the query is
    // applied when the base's onGetData() narrows the result.
    co_return co_await BillListSheetRules::loadByAsset(
        SessionContext::instance().loginUserId(), _asset.assetId, filters().dateFilter);
}

BillListSheetRules::Flow BillListByAssetV2::flow() const
{
    // The items grouped into one group bound to the account give its flows.
    RangeBillListSingleGroup list(_asset);
    list.refresh(items());
    // nullopt is not the same as 0: without the flag no initial amount is handed to assetFlow() at
    // all.
    const std::optional<double> init
        = _withInitValue ? std::optional<double>(BillListSheetRules::initValueOf(_asset)) : std::nullopt;
    return BillListSheetRules::assetFlow(list.statSet(), init);
}

QString BillListByAssetV2::flowText() const
{
    const BillListSheetRules::Flow f = flow();
    const QString sign = CurrencyHelper::getAssetSign(&_asset);
    // The outflow is shown by its size, so -120.5 and 120.5 read the same; the inflow keeps its
    // sign.
    return S::inflow() + QStringLiteral(":") + formatMoney(f.inflow, -1, sign) + QStringLiteral(", ")
        + S::outflow() + QStringLiteral(":") + formatMoney(std::abs(f.outflow), -1, sign);
}

QWidget *BillListByAssetV2::buildHeaderExtra()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(20, 0, 20, 12);
    column->setSpacing(8);
    // Left empty here: the base's buildTitle() calls refreshHeader() after the extras are in
    // place, and that fills it.
    _flowLabel = new QLabel(box);
    _flowLabel->setObjectName(QStringLiteral("bill_list_asset_flow"));
    _flowLabel->setFont(currentTheme().font(TextRole::BodySmall));
    _flowLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(_flowLabel);
    if (_withInitValue) {
        auto *divider = new QFrame(box);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        divider->setForegroundRole(QPalette::Mid);
        column->addWidget(divider);
        // The account's initial amount and the day it was created.
        auto *row = new AssetInitValueWidget(_asset, box);
        row->setObjectName(QStringLiteral("bill_list_asset_init_value"));
        column->addWidget(row);
    }
    return box;
}

void BillListByAssetV2::refreshHeader()
{
    BillListSheetV2::refreshHeader();
    // Null until buildHeaderExtra() has run.
    if (_flowLabel)
        _flowLabel->setText(flowText());
}
