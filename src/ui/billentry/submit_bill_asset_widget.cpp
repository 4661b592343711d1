#include "ui/billentry/submit_bill_asset_widget.h"

#include "common/records/bill.h"
#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"
#include "ui/billentry/chips/add_bill_action_chip.h"

#include <QHBoxLayout>

SubmitBillAssetWidget::SubmitBillAssetWidget(int margin, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, margin, 0);
    _chip = new AddBillActionChip(
        QStringLiteral("account_picker"), S::a11_current_asset(), std::move(onTap), this);
    row->addWidget(_chip);
}

QString SubmitBillAssetWidget::labelOf(const Asset *asset, bool multiCurrency, const QString &baseCurrency)
{
    if (!asset)
        return S::asset_none();
    if (!multiCurrency)
        return asset->name;
    return asset->name + QLatin1Char(' ') + asset->currency.value_or(baseCurrency);
}

void SubmitBillAssetWidget::setState(bool showAsset, int billType, const Asset *asset)
{
    const bool visible = showAsset && billType != Bill::Transfer && billType != Bill::CreditRepay;
    setVisible(visible);
    if (!visible)
        return;
    const QString label
        = labelOf(asset, UserApiConfigs::isMultiCurrencyOpen(), UserApiConfigs::getBaseCurrency());
    _chip->setLabel(label, asset ? S::a11_current_asset() + QLatin1Char(' ') + label : S::asset_none());
}
