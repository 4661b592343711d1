#pragma once

#include "bean/currency.h"
#include "bean/currency_values.h"
#include "common/records/bill.h"

#include <QString>

#include <optional>

// The rules of the conversion dialog without the dialog: it keeps the
// working copy of the caller's values and the four field texts, and each
// edit of a field gives the texts the other fields take. Money goes through
// the Decimal helpers; a rate is never infinite or undefined.
class CurrencyConvertLogic {
public:
    CurrencyConvertLogic(int billType, std::optional<AccountRef> account, CurrencyValues values);

    int billType() const { return _type; }
    const CurrencyValues &values() const { return _values; }
    QString sourceSymbol() const { return _values.srcSymbol.value_or(QString()); }
    QString targetSymbol() const { return _values.targetSymbol.value_or(QString()); }

    QString sourceText() const { return _source; }
    QString feeText() const { return _fee; }
    QString priceText() const { return _price; }
    QString targetText() const { return _target; }
    QString formula() const { return _formula; }

    // Layout facts.
    bool hasFeeRow() const { return _values.srcFeeOrCoupon != 0; }
    bool isFee() const { return _values.srcFeeOrCoupon > 0; }
    bool sourceCurrencyChangeable() const;
    bool targetIsBase() const;
    QString sourceLabel() const;
    QString feeLabel() const;
    QString targetTitle() const;
    QString targetHint() const;

    // No first price could be worked out from the stored values.
    bool needsAutoConvert() const { return !_hadFirstPrice; }

    // Edits typed by the user; each updates the dependent texts.
    void editSource(const QString &text);
    void editFee(const QString &text);
    void editPrice(const QString &text);
    void editTarget(const QString &text);

    // Rows read for a first price (no price is written).
    void setRows(std::optional<Currency> source, std::optional<Currency> base);
    // The outcome of an automatic conversion: none when the price was
    // written, else the message to show (the fields stay as they are).
    std::optional<QString> applyConversion(
        std::optional<Currency> source, std::optional<Currency> target, std::optional<Currency> base);

    // A new source currency from the picker.
    void changeSource(const QString &code);

    struct Confirmed {
        std::optional<CurrencyValues> values; // set when the dialog may close
        QString message; // else the toast
    };
    Confirmed confirm() const;

    // The net source of `amount` with `feeAmount` taken off when the rule says so.
    double netSource(double amount, double feeAmount) const;
    bool deducts() const;

    static constexpr const char *kLoadFailed = "汇率加载失败";
    static constexpr const char *kNoAmount = "请输入转换金额";

private:
    void applyTargetRule();
    void refreshFormula();
    void writeTargetFromPrice();
    double amount(const QString &text) const;
    double rawPrice() const;

    int _type;
    std::optional<AccountRef> _account;
    CurrencyValues _values;
    QString _source;
    QString _fee;
    QString _price;
    QString _target;
    QString _formula;
    bool _hadFirstPrice = false;
    std::optional<Currency> _sourceRow;
    std::optional<Currency> _targetRow;
    std::optional<Currency> _baseRow;
};
