#pragma once

#include "ui/base/dv_tappable.h"

#include <QString>

#include <functional>

class AppTheme;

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
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    SegmentPillLook _look;
};
