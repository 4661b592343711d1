#pragma once

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_palette.h"

#include <QMargins>
#include <QWidget>

#include <optional>

class QPainter;

// One text on a filled rounded chip.
struct ChipLook {
    QColor fill;
    QColor text;
    double radius = 2;
    QMargins padding;
    QFont font;
    bool elide = false;
};
QSize chipSize(const ChipLook &look, const QString &text);
void paintChip(QPainter &p, const QRectF &rect, const ChipLook &look, const QString &text);

// Base of the chip labels: a look resolved against the theme at paint time.
class ChipLabel : public QWidget {
    Q_OBJECT
public:
    ChipLabel(QString text, QMargins margin, QWidget *parent);

    QString text() const { return _text; }
    virtual ChipLook look(const AppTheme &theme) const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    QMargins _margin;
};

// The tiny grey tag of bill rows: the hint colour on its 15 % tint, size 10
// unless `normalSize`, one line with an ellipsis.
class DVLabelWidget : public ChipLabel {
    Q_OBJECT
public:
    explicit DVLabelWidget(
        const QString &text, double marginRight = 0, bool normalSize = false, QWidget *parent = nullptr);
    ChipLook look(const AppTheme &theme) const override;

private:
    bool _normalSize;
};

// A text on a chip of the caller's colour.
class ColoredLabel : public ChipLabel {
    Q_OBJECT
public:
    ColoredLabel(const QString &text, ThemeColor color, QMargins margin = {}, TextStyle style = {},
        QWidget *parent = nullptr);
    ChipLook look(const AppTheme &theme) const override;

private:
    ThemeColor _color;
    TextStyle _style;
};

// White text with a blank either side on a coloured pill.
class StatusBadgeWidget : public ChipLabel {
    Q_OBJECT
public:
    StatusBadgeWidget(const QString &text, ThemeColor color, QWidget *parent = nullptr);
    ChipLook look(const AppTheme &theme) const override;

private:
    ThemeColor _color;
};
