#pragma once

#include "currency/currency_convertor.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QStandardItemModel;

// The conversion details the asset list opens from its total: each
// currency's total and its value in the base currency, a fixed snapshot of
// the totals and prices it was given. "Rate" opens the management page.
class CurrencySetDetailSheet : public QWidget {
public:
    CurrencySetDetailSheet(QString title, QString subTitle, std::function<void(const QString &)> onChoose,
        std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap, QWidget *parent = nullptr);

    static void show(QWidget *context, QString title, QString subTitle,
        std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap);

    QListView *listView() const { return _list; }
    bool emptyHintShown() const;
    QSize sizeHint() const override { return { 420, 480 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QListView *_list;
    QLabel *_empty;
    QStandardItemModel *_model;
};
