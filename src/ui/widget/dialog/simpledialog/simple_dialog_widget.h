#pragma once

#include "ui/theme/app_theme.h"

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
class DVSimpleDialogOption : public QWidget {
public:
    DVSimpleDialogOption(const QString &text, std::function<void()> onPressed, bool withDivider,
                         std::optional<TextStyle> textStyle = std::nullopt, QWidget *parent = nullptr);
    QString text() const { return _text; }
    const TextStyle &textStyle() const { return _style; }
    bool withDivider() const { return _withDivider; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString _text;
    TextStyle _style;
    std::function<void()> _onPressed;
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
QCoro::Task<> showSimpleOptionDialog(QWidget *context, const QString &title, QList<DVSimpleDialogOption *> options);
