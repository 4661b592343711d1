#pragma once

#include "ui/base/dv_tappable.h"

#include <QString>

#include <functional>

class AppTheme;
class QPainter;

// How a segment of a segmented title looks: the thumb behind the checked
// one, and the room around its text.
struct SegmentPillLook {
    QColor (*thumb)(const AppTheme &);
    int extraWidth = 24; // beyond the text's width
    int height = 32;
};

// One segment of a segmented control: its text, bold on a rounded thumb
// while it is checked.
class SegmentPill : public DVTappable {
public:
    SegmentPill(QString text, SegmentPillLook look, std::function<void()> onTap, QWidget *parent);
    QSize sizeHint() const override;
    // A segment in `rect`, on an image in tests.
    static void paint(QPainter &p, const QRect &rect, const QString &text, bool checked,
        const SegmentPillLook &look, const AppTheme &theme);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    SegmentPillLook _look;
};
