#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class DVDialogV2;

struct ConfirmCodeDialogV2Options {
    std::optional<QString> msgPrefix;
    // None: "Warning".
    std::optional<QString> title;
    // Draws the code; none draws a uniform number from 1000 to 9999.
    std::function<int()> codeSource;
};

// A four-digit code from 1000 to 9999.
int drawConfirmCode();
// The prompt: prefix, the fixed text and the code, joined with nothing between.
QString confirmCodePrompt(const std::optional<QString> &msgPrefix, const QString &code);

// Guards a destructive step: `onConfirmed` runs only once the user has typed
// the code the dialog shows. Returns at once; the dialog stays up until it
// is cancelled or the right code is entered. Returns the dialog (tests).
DVDialogV2 *showConfirmCodeDialogV2(
    QWidget *context, std::function<void()> onConfirmed, ConfirmCodeDialogV2Options options = {});
