/*
 * Shows a dialog that runs a callback only after the displayed code has been typed in. One `check`
 * closure serves both Enter in the field and the confirm button, so the two cannot behave
 * differently. It is built before the content and the dialog exist and reaches them through shared
 * guarded pointers that are filled in afterwards. The text controller is created first and handed
 * to the dialog as its parent once there is one.
 */
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s/clear.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/error.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <memory>

// bounded(9000) yields 0 to 8999, so the sum lies between 1000 and 9999. The first digit is
// therefore never 0, and the number needs no padding when it becomes text.
int drawConfirmCode()
{
    // A fresh source each time, as the dialog draws a new code per call.
    return QRandomGenerator::securelySeeded().bounded(9000) + 1000;
}

// A missing prefix counts as empty text. Spaces or line breaks between the parts have to come from
// the prefix or the translated text.
QString confirmCodePrompt(const std::optional<QString> &msgPrefix, const QString &code)
{
    return msgPrefix.value_or(QString()) + S::clear_book_confirm_msg() + code;
}

namespace {
// Takes the keyboard focus from whichever widget of the application holds it; does nothing if none
// does.
void clearFocus()
{
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
}

QCoro::Task<> showAndForget(QWidget *context, DVDialogV2 *dialog)
{
    co_await DVDialogV2::show(context, dialog, QString::fromLatin1("confirm_code_dialog_v2"));
}

// The prompt, the code field and the error line under it.
class ConfirmCodeContent : public QWidget {
public:
    ConfirmCodeContent(
        const QString &prompt, TextEditingController *controller, std::function<void()> onSubmit)
    {
        const AppTheme &theme = currentTheme();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *label = new QLabel(prompt, this);
        label->setObjectName(QStringLiteral("confirm_code_prompt"));
        label->setWordWrap(true);
        // Plain text keeps markup characters in the caller's prefix from being interpreted as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        const TextStyle body = theme.text(TextRole::BodyMedium);
        label->setFont(body.font());
        column->addWidget(label);
        column->addSpacing(20);
        DVInputV2Options in;
        in.controller = controller;
        in.showCounter = false;
        in.autofocus = true;
        in.keyboardType = KeyboardType::number;
        in.textAlign = Qt::AlignHCenter;
        in.onSubmitted = [onSubmit](const QString &) { onSubmit(); };
        _input = new DVInputV2(std::move(in), this);
        _input->setObjectName(QStringLiteral("confirm_code_input"));
        column->addWidget(_input);
        _gap = new QWidget(this);
        _gap->setFixedHeight(8);
        _gap->hide();
        column->addWidget(_gap);
        _error = new QLabel(this);
        _error->setObjectName(QStringLiteral("confirm_code_error"));
        _error->setWordWrap(true);
        _error->setFont(TextStyle { 13, 400, {} }.font());
        bindThemePalette(_error, { { QPalette::WindowText, roleColor(ColorRole::Error) } });
        _error->hide();
        column->addWidget(_error);
    }
    // An empty optional hides both the message and the gap above it, so that they take no room in
    // the column.
    void setError(const std::optional<QString> &error)
    {
        _error->setText(error.value_or(QString()));
        _error->setVisible(error.has_value());
        _gap->setVisible(error.has_value());
        // The route sizes the dialog again for the extra line.
        if (Route *route = routeOf(this))
            route->setProgress(route->progress());
    }

private:
    DVInputV2 *_input;
    QWidget *_gap;
    QLabel *_error;
};
} // namespace

DVDialogV2 *showConfirmCodeDialogV2(
    QWidget *context, std::function<void()> onConfirmed, ConfirmCodeDialogV2Options options)
{
    // Drawn once per dialog: the prompt and the comparison use this same string, and a wrong entry
    // does not change it.
    const QString code = QString::number(options.codeSource ? options.codeSource() : drawConfirmCode());
    // Owned by the dialog; the content and both actions share it.
    auto *controller = new TextEditingController();
    // The closures below copy these shared holders, so they see the pointers assigned later. The
    // QPointer inside turns null once its widget is destroyed.
    auto dialogRef = std::make_shared<QPointer<DVDialogV2>>();
    auto contentRef = std::make_shared<QPointer<QWidget>>();

    auto check = [code, controller, dialogRef, contentRef, onConfirmed] {
        // The comparison is exact, so an entry with a leading space does not match.
        if (controller->text() == code) {
            clearFocus();
            if (*dialogRef)
                (*dialogRef)->close();
            if (onConfirmed)
                onConfirmed();
            return;
        }
        // The cast holds because contentRef is only ever given a ConfirmCodeContent.
        if (auto *content = static_cast<ConfirmCodeContent *>(contentRef->data()))
            content->setError(S::error_confirm_code_wrong());
        // Empties the field so that the next attempt starts afresh; the error line stays visible.
        controller->clear();
    };

    auto *content = new ConfirmCodeContent(confirmCodePrompt(options.msgPrefix, code), controller, check);
    *contentRef = content;
    DVDialogV2Options d;
    d.title = options.title.value_or(S::common_warning());
    d.content = content;
    d.dismissible = false;
    d.withCancel = true;
    // Confirming must not close the dialog by itself, since a wrong code has to leave it open. On
    // a match `check` closes it.
    d.keepDialogIfConfirm = true;
    d.isDanger = true;
    d.onConfirm = check;
    d.onCancel = [dialogRef] {
        clearFocus();
        if (*dialogRef)
            (*dialogRef)->close();
    };
    auto *dialog = new DVDialogV2(std::move(d));
    // From here on the controller is destroyed together with the dialog.
    controller->setParent(dialog);
    *dialogRef = dialog;
    // The coroutine is started without being awaited, which lets this function return the dialog
    // while it is still open.
    fireAndForget(showAndForget(context, dialog), "confirm code dialog");
    return dialog;
}
