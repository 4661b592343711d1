#pragma once

#include "ui/base/dv_tappable.h"

#include "ui/theme/app_theme.h"

#include <QColor>

#include <functional>
#include <optional>

// The full-width button at the bottom of a tips sheet. Without a callback it
// is disabled.
class SimpleSheetConfirmButtonWidget : public DVTappable {
    Q_OBJECT
public:
    static constexpr int kHeight = 48; // a 40-high button with 4 above and below
    static constexpr int kPaddingH = 16;

    SimpleSheetConfirmButtonWidget(QString text, std::function<void()> onTap,
        std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);
    // The background is a theme role, read at paint time.
    SimpleSheetConfirmButtonWidget(
        QString text, std::function<void()> onTap, ColorRole background, QWidget *parent = nullptr);

    QString label() const { return _text; }
    // The background: the given colour, else the theme's button colour.
    QColor background() const;
    QRectF buttonRect() const;

    QSize sizeHint() const override;
    bool hitButton(const QPoint &pos) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    std::optional<QColor> _color;
    std::optional<ColorRole> _role;
};
