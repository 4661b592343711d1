/*
 * Moves the caret of a line edit to the end whenever it gains focus, by way of an event filter and
 * a queued call.
 */
#include "ui/widget/text_editor_helper.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {
// Owned by the field it watches, so it needs no separate deletion.
class CaretAtEndOnFocus : public QObject {
public:
    explicit CaretAtEndOnFocus(QLineEdit *field)
        : QObject(field)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::FocusIn)
            return false;
        QPointer<QLineEdit> field = qobject_cast<QLineEdit *>(watched);
        // After the field's own focus handling, which may select all or put
        // the caret under the mouse.
        QMetaObject::invokeMethod(
            this,
            [field] {
                // The call runs later, when the field may be gone or may have lost focus again.
                if (field && field->hasFocus()) {
                    field->deselect();
                    field->setCursorPosition(int(field->text().size()));
                }
            },
            Qt::QueuedConnection);
        // Lets the field handle the event as usual.
        return false;
    }
};
} // namespace

void TextEditorHelper::resetSelectOnFocus(QLineEdit *field)
{
    if (field)
        field->installEventFilter(new CaretAtEndOnFocus(field));
}
