#pragma once

#include "bean/currency_values.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class CurrencyChooseWidget;
class SubmitBillPresenter;

// The currency chip at the end of the entry page's amount row: the source
// currency's code; a tap chooses a currency (or takes the transfer's
// accounts) and opens the conversion, whose result becomes the bill's
// amounts.
class CurrencyChipWidget : public QWidget {
    Q_OBJECT
public:
    // The chosen currency's code, or none when the list was dismissed.
    using CurrencyPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;
    // The confirmed conversion, or none when it was cancelled.
    using Converter = std::function<QCoro::Task<std::optional<CurrencyValues>>(
        QWidget *context, int billType, std::optional<AccountRef> account, CurrencyValues values)>;

    CurrencyChipWidget(SubmitBillPresenter *presenter,
        std::function<void(const CurrencyValues &)> onSetCurrency, std::function<void()> onClick,
        QWidget *parent = nullptr);

    // Tests replace the currency list and the conversion dialog.
    static void setCurrencyPickerForTest(CurrencyPicker picker);
    static void setConverterForTest(Converter converter);

    CurrencyChooseWidget *chip() const { return _chip; }
    QString code() const;
    // Follows the presenter's values.
    void refresh();
    void onTap();
    // Builds the values for `code` and opens the conversion (also the
    // page's save when a conversion is missing).
    QCoro::Task<> onChooseCurrency(std::optional<QString> code);

private:
    QCoro::Task<> pickThenConvert();
    QCoro::Task<> convert(CurrencyValues values);

    SubmitBillPresenter *_presenter;
    std::function<void(const CurrencyValues &)> _onSetCurrency;
    std::function<void()> _onClick;
    CurrencyChooseWidget *_chip;
};
