#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_palette.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// Title row of the simple option dialog.
class DVSimpleDialogTitle : public QWidget {
public:
    explicit DVSimpleDialogTitle(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// One choice of the simple option dialog. It does not close the dialog
// itself: its callback does.
class DVSimpleDialogOption : public DVTappable {
public:
    DVSimpleDialogOption(const QString &text, std::function<void()> onPressed, bool withDivider,
        std::optional<TextStyle> textStyle = std::nullopt, QWidget *parent = nullptr);
    QString text() const { return _text; }
    // The row's text style in the active theme.
    TextStyle textStyle() const;
    bool withDivider() const { return _withDivider; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // Asked at paint time; wins over the style's colour.
    void setTextColor(ThemeColor color) { _color = std::move(color); }

private:
    QString _text;
    ThemeColor _color;
    std::optional<TextStyle> _style; // none: body medium in the secondary colour
    bool _withDivider;
};

// The closing "Cancel" row: pops the top route when the stack can pop.
class DVSimpleDialogOptionCancel : public DVSimpleDialogOption {
public:
    explicit DVSimpleDialogOptionCancel(QWidget *parent = nullptr);
};

// The dialog screens assemble: a title, the option rows and the cancel row
// in a frame with corners of 12, closed by a tap on the barrier.
QWidget *buildSimpleOptionDialog(const QString &title, const QList<DVSimpleDialogOption *> &options);
QCoro::Task<> showSimpleOptionDialog(
    QWidget *context, const QString &title, QList<DVSimpleDialogOption *> options);
