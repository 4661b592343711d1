#pragma once

#include "common/money/amount_rule.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TextInputFormatter;

// Money text: the process-wide separators, rendering an amount, reading back
// what the user typed, and the locale code reported in diagnostics.
class DVMoneyFormatter {
public:
    // Fixes the separators from the formatting locale in force at start-up.
    // No formatting locale has been chosen by then, so it is en_US, never the
    // desktop's: "." and "," on a German or French desktop too, and whatever
    // language is picked later. Once both are set, later calls change nothing.
    static void initFromNative(const QLocale &formatting = QLocale(QLocale::English, QLocale::UnitedStates));

    // The amount in en_US digits, re-mapped to the process separators:
    // "-" for any negative amount (negative zero included), grouping by three
    // when withThousands, trailing zeros kept. keepInt drops the fraction of a
    // whole amount.
    static QString format(double amount, bool keepInt, bool withThousands, int decimals = 2);

    // Parses money text. The empty text is 0.0; unparsable text is defValue.
    // A non-negative fractionDigits cuts the result with the fixed-decimals rule.
    // A text that reads as an infinity or not-a-number gives `defValue`: no
    // amount may become non-finite.
    static double string2Double(const QString &text, double defValue = 0.0, int fractionDigits = 2);
    static double _parseCompat(const QString &text, double defValue);

    // Placeholder of an empty amount field.
    static QString getEmptyMoneyHint();

    // The largest amount any money field or keypad can hold: ten integer
    // digits and two decimals.
    static constexpr double kMaxAmount = AmountRule::kMaxAmount;
    // A finite amount no larger than kMaxAmount in magnitude.
    static bool isAmountInRange(double amount);

    // The formatters of a money field, in order: at most `decimal` fraction
    // and 10 integer digits, then at most `length` characters. Defined in
    // the UI library with the formatters themselves.
    static std::vector<std::shared_ptr<TextInputFormatter>> getInputFormatterForMoney(
        int decimal = 2, int length = 13);

    // The platform locale's code ("en_US", or "en" when only the language has
    // number symbols), or none.
    static std::optional<QString> getLocalCode(const QLocale &platform = QLocale::system());
    // language + "_" + country when the number-formatting data has it, else
    // the language when it has that, else none.
    static std::optional<QString> pickLocalCode(const QString &language, const QString &country);
    static QString debugInfo(const QLocale &platform = QLocale::system());

    static std::optional<QString> decimalSeparator() { return DECIMAL_SEP; }
    static std::optional<QString> groupSeparator() { return GROUP_SEP; }
    // Back to the unset state of a fresh process.
    static void resetForTest();

private:
    static std::optional<QString> DECIMAL_SEP;
    static std::optional<QString> GROUP_SEP;
};
