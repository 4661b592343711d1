#pragma once

#include "ui/currency/currency_list_sheet.h"

// Every currency of the table (type 1, selected first), then the server's
// whole list when the refresh limit has passed. Returns the tapped one.
class ChooseCurrencyListSheet : public CurrencyListSheet {
    Q_OBJECT
public:
    ChooseCurrencyListSheet(QString title, ChooseCallback onChoose, QWidget *parent = nullptr);

    // Opens the sheet over `context` and waits: the tapped currency, or none
    // when the sheet was dismissed.
    static QCoro::Task<std::optional<Currency>> pick(QWidget *context, QString title);

protected:
    QCoro::Task<std::optional<std::vector<Currency>>> listFromDB() override;
    QCoro::Task<std::optional<std::vector<Currency>>> listFromAPI() override;
};
