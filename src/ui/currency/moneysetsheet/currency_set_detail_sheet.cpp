#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"

#include "generated/l10n/s.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QPainter>
#include <QPointer>

namespace currencysetdetail {
AbsListSheetOptions baseOptions(QString title, QString subTitle)
{
    AbsListSheetOptions o;
    o.title = std::move(title);
    o.subTitle = std::move(subTitle);
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = QStringLiteral("currency_set_detail_sheet");
    return o;
}

// Codes in map order; a code without a total shows 0.
QList<CurrencyConvertRowData> rowsOf(
    const std::optional<CurrencyMoneyMap> &totals, const CurrencyPriceMap &prices)
{
    QList<CurrencyConvertRowData> rows;
    if (totals)
        for (const auto &[code, total] : *totals)
            rows << currencyConvertRow(code, total, prices);
    return rows;
}
} // namespace currencysetdetail

CurrencySetDetailSheet::CurrencySetDetailSheet(QString title, QString subTitle,
    std::function<void(const QString &)> onChoose, std::optional<CurrencyMoneyMap> totals,
    CurrencyPriceMap priceMap, QWidget *parent)
    : AbsListSheetWidget<CurrencyConvertRowData>(currencysetdetail::baseOptions(title, std::move(subTitle)),
        currencysetdetail::rowsOf(totals, priceMap), parent)
    , _onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("currency_set_detail_sheet"));
    setAccessibleName(title);
}

QCoro::Task<std::optional<QList<CurrencyConvertRowData>>> CurrencySetDetailSheet::loadFromDB()
{
    co_return std::nullopt;
}

QCoro::Task<bool> CurrencySetDetailSheet::needRefresh(std::optional<QList<CurrencyConvertRowData>>)
{
    co_return false;
}

QCoro::Task<std::optional<QList<CurrencyConvertRowData>>> CurrencySetDetailSheet::loadFromAPI()
{
    co_return std::nullopt;
}

QList<ActionItem> CurrencySetDetailSheet::buildActions()
{
    ActionItem rate;
    rate.text = S::currency_price();
    rate.semanticsIdentifier = QStringLiteral("currency_set_detail_rate");
    QPointer<CurrencySetDetailSheet> self = this;
    rate.onTap = [self] {
        if (self)
            CurrencyManagePage::show(self);
    };
    return { rate };
}

int CurrencySetDetailSheet::itemHeight(int, int) const
{
    return 64;
}

void CurrencySetDetailSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    if (index >= 0 && index < items().size())
        paintCurrencyConvertRow(p, rect, items().at(index));
}

QString CurrencySetDetailSheet::itemLabel(int index) const
{
    const CurrencyConvertRowData row = items().value(index);
    return row.code + QLatin1Char(' ') + row.detail;
}

void CurrencySetDetailSheet::onItemTapped(int index)
{
    if (_onChoose && index >= 0 && index < items().size())
        _onChoose(items().at(index).code);
}

void CurrencySetDetailSheet::show(QWidget *context, QString title, QString subTitle,
    std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap)
{
    auto *sheet = new CurrencySetDetailSheet(
        std::move(title), std::move(subTitle), [](const QString &) {}, std::move(totals),
        std::move(priceMap));
    OverlayOptions o;
    o.routeName = QStringLiteral("currency_set_detail_sheet");
    o.contentPaintsPanel = true;
    pushOverlay(context, OverlayKind::Sheet, sheet, o);
}
