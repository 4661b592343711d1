#pragma once

#include "ui/currency/currency_list_sheet.h"

// The currencies the user selected, each with its rate against the base
// currency, and a "Manage" action that opens the management page. Follows
// selection changes ("currency.select_change") and a new base currency
// while it is shown.
class SelectedCurrencyListSheet : public CurrencyListSheet {
    Q_OBJECT
public:
    SelectedCurrencyListSheet(QString title, ChooseCallback onChoose, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<Currency>> pick(QWidget *context, QString title);

protected:
    QCoro::Task<std::optional<std::vector<Currency>>> listFromDB() override;
    QCoro::Task<std::optional<std::vector<Currency>>> listFromAPI() override;
    QCoro::Task<> prepareRows(std::vector<Currency> rows) override;
    EventMap initEventBus() override;

private:
    QCoro::Task<> rebuildPrices();
};
