// The input formatters of money fields belong with the other text
// formatters of the UI library; DVMoneyFormatter only declares the factory.
#include "ui/base/textformatter/length_limiting_text_input_formatter.h"
#include "ui/base/textformatter/precision_limit_formatter.h"
#include "utils/money/dv_money_formatter.h"

std::vector<std::shared_ptr<TextInputFormatter>> DVMoneyFormatter::getInputFormatterForMoney(
    int decimal, int length)
{
    const QString separator = decimalSeparator().value_or(QStringLiteral("."));
    return { std::make_shared<PrecisionLimitFormatter>(decimal, separator, 10),
        std::make_shared<LengthLimitingTextInputFormatter>(length) };
}
