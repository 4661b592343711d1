#pragma once

#include "ui/base/dv_tappable.h"

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// One action of the floating bar: a 40-high pill of its base colour (soft,
// or filled when highlighted) with an icon and label, or a spinner.
class FloatingPillActionItemV2 : public DVTappable {
public:
    struct Options {
        QString label;
        QIcon icon;
        bool loading = false;
        bool highlighted = false;
        std::optional<QColor> color; // none: the theme's secondary colour
        std::function<void()> onTap;
        QString semanticsIdentifier;
    };
    explicit FloatingPillActionItemV2(Options options, QWidget *parent = nullptr);

    // The fill and content colours for the current theme.
    QColor baseColor() const;
    QColor fillColor() const;
    QColor contentColor() const;
    const Options &options() const { return _o; }
    // The spinner in place of the label, while a job the item started runs.
    void setLoading(bool loading);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Options _o;
    int _phase = 0;
    QTimer _spin;
};

// The shadowed, fully rounded bar the items sit in.
void paintFloatingPillBar(QPainter &p, const QRectF &bar, bool dark);

// A rounded bar floating at the bottom of a page with one to three equally
// wide actions. Its margin is transparent but takes taps, so they never
// reach the page beneath.
class FloatingPillActionBarV2 : public QWidget {
public:
    static constexpr int kGap = 10;
    static constexpr int kPadding = 8;
    FloatingPillActionBarV2(
        QList<QWidget *> items, QMargins margin = QMargins(16, 8, 16, 24), QWidget *parent = nullptr);
    QRect barRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QMargins _margin;
};
