/*
 * Asks for a line of text in a dialog and suspends until that dialog is done. The controller
 * holding the text lives in the coroutine, while the handlers given to the dialog reach it through
 * a guarded pointer.
 */
#include "ui/v2/dialogs/text_field_dialog_v2.h"

#include "generated/l10n/s/common.h"
#include "ui/v2/components/dialog_v2.h"

#include <QApplication>

#include <memory>

namespace {
void clearFocus()
{
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
}
} // namespace

QCoro::Task<> showTextFieldDialogV2(QWidget *context, std::optional<QString> title,
    std::optional<QString> text, QString placeholder, std::function<void(const QString &)> onText,
    TextFieldDialogV2Options options)
{
    // The controller lives for this one call.
    auto controller = std::make_unique<TextEditingController>(text.value_or(QString()));
    // Needed because onCancel is built before the dialog it closes.
    auto dialogRef = std::make_shared<QPointer<DVDialogV2>>();

    DVDialogV2::InputOptions in;
    in.confirmText = S::common_confirm();
    in.cancelText = S::common_cancel();
    in.controller = controller.get();
    in.inputFormatters = options.inputFormatters;
    in.keepDialogIfConfirm = options.keepDialogIfConfirm;
    in.keyboardType = options.keyboardType;
    in.maxLength = options.maxLength;
    in.title = title.value_or(QString());
    in.placeholder = placeholder;
    // Turns null when the coroutine ends and destroys the controller; a confirm arriving after
    // that would pass an empty string.
    QPointer<TextEditingController> c = controller.get();
    const bool keep = options.keepDialogIfConfirm;
    in.onConfirm = [c, keep, onText] {
        // When the dialog stays open after confirming, the focus stays too and typing can go on.
        if (!keep)
            clearFocus();
        if (onText)
            onText(c ? c->text() : QString());
    };
    in.onCancel = [dialogRef] {
        clearFocus();
        if (*dialogRef)
            (*dialogRef)->close();
    };
    DVDialogV2 *dialog = DVDialogV2::input(std::move(in));
    *dialogRef = dialog;
    co_await DVDialogV2::show(context, dialog, QStringLiteral("text_field_dialog_v2"));
}
