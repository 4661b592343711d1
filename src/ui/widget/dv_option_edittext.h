#pragma once

#include "ui/v2/components/input_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class InputClearButton;
class QLabel;

struct OptionEditItemOptions {
    QString subTitle;
    std::optional<TextStyle> titleStyle;
    QPointer<TextEditingController> controller;
    QString hint;
    // Money entry: the money input rules instead of the length limit and the
    // trailing-space formatter.
    bool isMoney = false;
    // Greater than 0 and not money: the most characters.
    int maxLength = -1;
    // Values below 1 mean 1.
    int maxLines = -1;
    std::optional<KeyboardType> keyboardType;
    std::function<void(const QString &)> onSubmitted;
    bool autofocus = false;
    bool enabled = true;
    bool showClear = false;
    std::function<void()> onClear;
    std::optional<RowDecoration> decoration;
    QString tips;
    QString semanticsIdentifier;
};

// A form row with its title on the left and a right-aligned text field. A
// tap anywhere on the row focuses the field.
class OptionEditItem : public QWidget {
    Q_OBJECT
public:
    explicit OptionEditItem(const QString &title, OptionEditItemOptions options, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    InputClearButton *clearButton() const { return _clear; }
    QLabel *tipsLabel() const { return _tips; }
    int effectiveMaxLines() const { return std::max(1, _o.maxLines); }
    TextEditingController *controller() const { return _o.controller; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void requestFocus();
    void onUserEdit(const QString &proposed);

    OptionEditItemOptions _o;
    std::vector<InputFormatter> _formatters;
    QLineEdit *_field = nullptr;
    InputClearButton *_clear = nullptr;
    QLabel *_tips = nullptr;
    TextEditValue _last;
    bool _focusedOnce = false;
};
