#pragma once

#include "ui/v2/components/input_v2.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

struct TextFieldDialogV2Options {
    std::vector<InputFormatter> inputFormatters;
    bool keepDialogIfConfirm = false;
    std::optional<KeyboardType> keyboardType;
    std::optional<int> maxLength;
};

// Asks for one line of text; `onText` gets the entered text on confirm (and
// on Enter). Completes when the dialog has closed.
QCoro::Task<> showTextFieldDialogV2(QWidget *context, std::optional<QString> title,
    std::optional<QString> text, QString placeholder, std::function<void(const QString &)> onText,
    TextFieldDialogV2Options options = {});
