#pragma once

#include "ui/base/textformatter/text_edit_value.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The text of a field, owned by whoever builds the field and outliving it.
class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QString text = {}, QObject *parent = nullptr)
        : QObject(parent)
        , _text(std::move(text))
    {
    }
    QString text() const { return _text; }
    void setText(const QString &text)
    {
        if (text == _text)
            return;
        _text = text;
        emit changed(_text);
    }
    void clear() { setText(QString()); }

signals:
    void changed(const QString &text);

private:
    QString _text;
};

// One edit rule: gets the value before and the proposed value after an edit
// and returns the value the field takes.
using InputFormatter
    = std::function<TextEditValue(const TextEditValue &oldValue, const TextEditValue &newValue)>;

// Keeps at most `maxLength` user-perceived characters: an edit that would
// pass the limit is cut to it, or refused when the text already is full.
InputFormatter lengthLimitingFormatter(int maxLength);
// Runs the formatters in order, each on the previous one's result.
TextEditValue applyFormatters(
    const std::vector<InputFormatter> &formatters, const TextEditValue &oldValue, TextEditValue newValue);
// A user's edit of `field` through the formatters: the proposed text with the
// caret where the edit left it, checked against the value before. Where the
// formatters change it, their text and caret go back into the field (its
// signals held while `quiet`). Returns the value the field now holds.
TextEditValue applyFormattersToEdit(QLineEdit *field, const std::vector<InputFormatter> &formatters,
    const TextEditValue &last, const QString &proposed, bool quiet = true);

// What the counter of a limited field shows: the trimmed text's length in
// UTF-16 units over the maximum ("3/12").
QString lengthCounterText(const QString &text, int maxLength);

enum class KeyboardType { text, number };

struct DVInputV2Options {
    QPointer<TextEditingController> controller;
    std::optional<QString> placeholder;
    std::optional<int> maxLength;
    bool showCounter = false;
    bool autofocus = false;
    std::function<void(const QString &)> onChanged;
    std::function<void(const QString &)> onSubmitted;
    KeyboardType keyboardType = KeyboardType::text;
    std::vector<InputFormatter> inputFormatters;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<QColor> bgColor;
    QWidget *prefix = nullptr;
};

// One-line text field on a rounded filled background, with an optional
// length limit and counter and an optional prefix view.
class DVInputV2 : public QWidget {
    Q_OBJECT
public:
    explicit DVInputV2(DVInputV2Options options, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return _edit; }
    // None when the field shows no counter.
    QWidget *counter() const { return _counter; }
    QString counterText() const;
    TextEditingController *controller() const { return _o.controller; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void onUserEdit(const QString &proposed);
    void syncFromController(const QString &text);
    void updateCounter();

    DVInputV2Options _o;
    std::vector<InputFormatter> _formatters;
    QLineEdit *_edit = nullptr;
    QLabel *_counter = nullptr;
    TextEditValue _last;
    int _shownLength = -1;
    bool _focused = false;
};
