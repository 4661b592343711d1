#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_palette.h"
#include "ui/v2/components/input_v2.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QLabel;

struct DVDialogV2Options {
    QString title;
    QWidget *content = nullptr;
    // None: "Confirm" with a cancel button, "Close" without.
    std::optional<QString> confirmText;
    std::function<void()> onConfirm;
    std::optional<QString> cancelText;
    // Runs instead of the default closing.
    std::function<void()> onCancel;
    bool dismissible = false;
    bool withCancel = false;
    bool keepDialogIfConfirm = false;
    bool hideTitle = false;
    bool isDanger = false;
    // Focus starts on cancel: Enter keeps what a question would throw away.
    bool focusCancel = false;
};

// Colours of the dialog card and its hairlines.
struct DialogV2Style {
    QColor card;
    QColor hairline;
    double radius = 12;
    double maxWidth = 420;
    double sideMargin = 42;
};
DialogV2Style dialogV2Style();
// The hairlines of the button bar: one across the top and, with a cancel
// button, one between the halves.
void paintDialogV2ButtonBar(QPainter &p, const QRectF &bar, bool split, const QColor &hairline);

// One text button of the bar: its label centred, the whole half tappable.
class DialogV2TextButton : public DVTappable {
public:
    // `color` is asked at paint time; without one the style's colour stays.
    DialogV2TextButton(QString text, TextStyle style, std::function<void()> onTap, QWidget *parent = nullptr,
        ThemeColor color = {});
    QString text() const { return _text; }
    // The label's style in the active theme.
    TextStyle style() const;
    QSize sizeHint() const override { return { 80, 52 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    TextStyle _style;
    ThemeColor _color;
};

struct DVDialogV2TextOptions {
    std::optional<QString> cancelText;
    std::optional<QString> confirmText;
    bool dismissible = true;
    bool isDanger = false;
    std::function<void()> onCancel;
    std::function<void()> onConfirm;
    std::optional<Qt::Alignment> textAlign;
    bool withCancel = false;
    bool focusCancel = false;
};

struct DVDialogV2InputOptions {
    std::optional<QString> cancelText;
    std::optional<QString> confirmText;
    QPointer<TextEditingController> controller;
    std::vector<InputFormatter> inputFormatters;
    bool keepDialogIfConfirm = false;
    std::optional<KeyboardType> keyboardType;
    std::optional<int> maxLength;
    std::function<void()> onCancel;
    std::function<void()> onConfirm;
    std::optional<QString> placeholder;
    QString title;
};

// The centred dialog of the second-generation design: title, content and a
// bar of one or two text buttons.
class DVDialogV2 : public QWidget {
    Q_OBJECT

public:
    explicit DVDialogV2(DVDialogV2Options options, QWidget *parent = nullptr);

    using TextOptions = DVDialogV2TextOptions;
    // Message first, title second.
    static DVDialogV2 *text(const QString &message, const QString &title, TextOptions o = {});
    // Longer messages read from the start; 15 characters or fewer are centred.
    static Qt::Alignment textAlignFor(const QString &message);

    using InputOptions = DVDialogV2InputOptions;
    static DVDialogV2 *input(InputOptions o);

    // Opens the dialog over the opener's window and waits until it closes:
    // the value it closed with, or none.
    static QCoro::Task<QVariant> show(QWidget *context, DVDialogV2 *dialog, QString routeName = {});

    const DVDialogV2Options &options() const { return _o; }
    DialogV2TextButton *confirmButton() const { return _confirm; }
    DialogV2TextButton *cancelButton() const { return _cancel; }
    QWidget *card() const { return _card; }
    bool showsCancel() const;
    // Pops the route holding the dialog when it may be popped.
    void close(const QVariant &result = {});

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void confirm();
    void cancel();
    double cardWidth(double available) const;

    DVDialogV2Options _o;
    QWidget *_card = nullptr;
    DialogV2TextButton *_confirm = nullptr;
    DialogV2TextButton *_cancel = nullptr;
    bool _pressOutside = false;
};
