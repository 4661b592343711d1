#pragma once

#include "currency/currency_convert_logic.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class CurrencyChooseWidget;
class CurrencyIconButton;
class DVInputV2;
class QLabel;
class TextEditingController;

// Converts a bill's amount from its source currency into the target
// currency: the rate is filled in from the stored prices or typed, a fee or
// coupon is taken off first where the bill type says so, and confirmation
// also works out the amount in the base currency. It edits a copy; the
// caller's values reach the confirm callback only.
class CurrencyConvertDialog : public QWidget {
public:
    using ConfirmCallback = std::function<void(const CurrencyValues &)>;

    CurrencyConvertDialog(int billType, std::optional<AccountRef> account, CurrencyValues values,
        ConfirmCallback onConfirm, QWidget *parent = nullptr);

    // Opens the dialog over `context` (a tap outside does not close it) and
    // waits: the confirmed values, or none when it was cancelled.
    static QCoro::Task<std::optional<CurrencyValues>> show(
        QWidget *context, int billType, std::optional<AccountRef> account, CurrencyValues values);

    const CurrencyConvertLogic &logic() const { return _logic; }
    bool loading() const { return _loading; }
    // Automatic conversion from the stored prices.
    QCoro::Task<> autoConvert();
    void confirm();
    void cancel();

    QSize sizeHint() const override { return { 400, 420 }; }

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QCoro::Task<> readStoredRows();
    QCoro::Task<> chooseSource();
    void syncFields();
    void setLoading(bool on);
    void close();

    CurrencyConvertLogic _logic;
    ConfirmCallback _onConfirm;
    TextEditingController *_sourceText;
    TextEditingController *_feeText;
    TextEditingController *_priceText;
    TextEditingController *_targetText;
    CurrencyChooseWidget *_sourceChip = nullptr;
    CurrencyChooseWidget *_feeChip = nullptr;
    CurrencyChooseWidget *_targetChip = nullptr;
    CurrencyIconButton *_refresh = nullptr;
    QLabel *_formula = nullptr;
    bool _loading = false;
    bool _started = false;
};
