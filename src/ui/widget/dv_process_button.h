#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QIcon>
#include <QTimer>

#include <functional>
#include <optional>

struct ProcessButtonOptions {
    std::function<void()> onPressed;
    bool processing = false;
    // None: the theme's secondary colour.
    std::optional<ColorRole> color;
    QIcon icon;
    // Greater than 0: the corner radius; 0 keeps the theme's button shape.
    double radius = 0;
    QString semanticsIdentifier;
};

// The full-width main button of a form. While processing it shows only a
// spinner and ignores presses, keeping its enabled look.
class ProcessButton : public DVTappable {
    Q_OBJECT
public:
    explicit ProcessButton(const QString &text, ProcessButtonOptions options, QWidget *parent = nullptr);

    bool processing() const { return _o.processing; }
    void setProcessing(bool processing);
    QString text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void callback();

    QString _text;
    ProcessButtonOptions _o;
    int _phase = 0;
    QTimer _spinner;
};
