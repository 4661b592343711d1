#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// Small pieces the list and tips sheets are made of. The action record, the
// round close button, the empty-list hint and the picture painter are kept
// here until the shared versions of them take their place.

// One action of a sheet's title row.
struct ListSheetAction {
    std::optional<QString> text;
    QIcon icon;
    std::function<void()> onTap;
    // With both text and icon, the text comes first.
    bool iconAfterText = false;
    // Drawn in the accent colour.
    bool highlighted = false;
    // A ready-made view that replaces the standard button; the button row takes it.
    QPointer<QWidget> widget;
    QString semanticsIdentifier;
};

// Space kept below the last element of a sheet: the system's bottom inset,
// at least this much.
inline constexpr int kSheetBottomSafeArea = 24;

// The round close button of first-generation sheets: a circle in the canvas
// colour, 4 of padding around a 20-unit cross in the hint colour.
class SheetCloseCircleButton : public DVTappable {
public:
    explicit SheetCloseCircleButton(std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// An icon drawn as a shape in one colour.
void paintTintedIcon(QPainter &p, const QIcon &icon, const QRectF &box, const QColor &color);

// The check-circle that marks the chosen option.
void paintCheckCircle(QPainter &p, const QRectF &box, const QColor &color);

// A picture given by path ("assets/…", a local file or a web address), fitted
// into `box`; nothing while a downloaded picture has not arrived.
void paintSheetPicture(QPainter &p, const QRectF &box, const QString &url);

// What an empty list shows: a hint text (or "No data") under a small picture.
class ListSheetEmptyHint : public QWidget {
public:
    ListSheetEmptyHint(std::optional<QString> hint, bool isV2, QWidget *parent = nullptr);
    QString hint() const { return _hint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _hint;
    bool _isV2;
};
