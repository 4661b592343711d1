#pragma once

#include "currency/currency_convertor.h"
#include "ui/currency/moneysetsheet/currency_convert_item_delegate.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QWidget>

#include <functional>
#include <optional>

// The conversion details the asset list opens from its total: each
// currency's total and its value in the base currency, a fixed snapshot of
// the totals and prices it was given, on the shared list-sheet base (it
// never loads). "Rate" opens the management page.
class CurrencySetDetailSheet : public AbsListSheetWidget<CurrencyConvertRowData> {
public:
    CurrencySetDetailSheet(QString title, QString subTitle, std::function<void(const QString &)> onChoose,
        std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap, QWidget *parent = nullptr);

    static void show(QWidget *context, QString title, QString subTitle,
        std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap);

    bool emptyHintShown() const { return itemCount() == 0; }
    QSize sizeHint() const override { return { 420, 480 }; }

protected:
    QCoro::Task<std::optional<QList<CurrencyConvertRowData>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<CurrencyConvertRowData>> local) override;
    QCoro::Task<std::optional<QList<CurrencyConvertRowData>>> loadFromAPI() override;
    QList<ActionItem> buildActions() override;
    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    std::function<void(const QString &)> _onChoose;
};
