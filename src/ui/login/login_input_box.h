#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QLabel;

// One input of the account pages: a rounded box in the input colour whose
// border turns to the error colour while an error is set, and under it the
// error message (never inside the input itself).
class LoginInputBox : public QWidget {
    Q_OBJECT
public:
    // `id` names the line edit (the semantics identifier), the box is
    // id + "_box" and the message id + "_error".
    LoginInputBox(const QString &id, const QString &hint, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString &text) { _edit->setText(text); }
    // Puts a view at the right end of the box (a text button, a spinner);
    // where the hint would not fit beside it, the view stands under the box
    // at its right instead, so the hint is never cut.
    void setTrailing(QWidget *trailing);
    bool trailingInBox() const;
    // Spaces the typed letters only; the placeholder keeps the plain font.
    void setTypedLetterSpacing(qreal spacing);

    void setError(const QString &message);
    void clearError();
    bool hasError() const { return _hasError; }
    QString errorText() const;
    QLabel *errorLabel() const { return _error; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void applyFont();
    // Whether the hint shows uncut in `font`.
    bool hintFits(const QFont &font) const;
    // The smallest size a hint shrinks to before it is cut.
    static constexpr int kHintMinPixels = 12;
    void placeTrailing();

    class Box;
    Box *_box = nullptr;
    QLineEdit *_edit = nullptr;
    QLabel *_error = nullptr;
    QList<QPointer<QWidget>> _trailing; // views that take turns at the box's end
    class QHBoxLayout *_under = nullptr; // the trailing view's row under the box
    bool _hasError = false;
    QFont _font; // of typed text
    qreal _typedSpacing = 0;
};
