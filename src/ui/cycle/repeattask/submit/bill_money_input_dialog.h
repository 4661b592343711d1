#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class DVInputV2;
class QLabel;
class TextEditingController;

// The amount of a repeat task's bill with a coupon or a handling fee where
// the type allows one, and for a task without an account the currency.
// It stores nothing; Confirm checks the amounts against each other and
// hands back (total, signed extra): above 0 a fee, below 0 a coupon.
class BillMoneyInputDialog : public QWidget {
    Q_OBJECT
public:
    using Money = std::pair<double, double>;
    struct Options {
        int billType = 0;
        Money money { 0, 0 };
        std::function<void(Money)> onMoneyConfirmed;
        std::optional<QString> currency;
        std::function<void(QString)> onCurrencyConfirmed;
        bool showCurrency = false;
    };

    explicit BillMoneyInputDialog(Options options, QWidget *parent = nullptr);

    // Opens the dialog and returns at once.
    static void show(QWidget *context, Options options);

    // Checks, calls back and closes; a refused amount leaves it open.
    void _onConfirm();
    QCoro::Task<> _showCurrencyPicker();
    QCoro::Task<> showTipsSheet();

    DVInputV2 *totalInput() const { return _total; }
    DVInputV2 *couponInput() const { return _coupon; }
    DVInputV2 *feeInput() const { return _fee; }
    QWidget *currencyRow() const { return _currencyRow; }
    QString currency() const { return _currency; }

protected:
    // Enter in a field has confirmed already; it goes no further, or the
    // dialog would confirm twice.
    void keyPressEvent(QKeyEvent *e) override;

private:
    DVInputV2 *buildInputWidget(
        TextEditingController *text, const QString &label, const QString &id, QWidget *parent);

    Options _o;
    QString _currency;
    TextEditingController *_totalText;
    TextEditingController *_couponText;
    TextEditingController *_feeText;
    DVInputV2 *_total = nullptr;
    DVInputV2 *_coupon = nullptr;
    DVInputV2 *_fee = nullptr;
    QWidget *_currencyRow = nullptr;
    QLabel *_currencyValue = nullptr;
};
