#pragma once

#include "ui/base/dv_tappable.h"

#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

// The image a check box shows for its value in the given theme.
QString checkBoxV2ImagePath(bool value, bool dark);

// Check box drawn from packaged images. Keeps no value: the caller passes it
// in and rebuilds when onChanged reports the opposite value. `canChange`,
// asked before each change, may refuse it. Without onChanged it is disabled.
class DVCheckBoxV2 : public DVTappable {
public:
    struct Options {
        bool value = false;
        double size = 16;
        std::function<void(bool)> onChanged;
        std::function<bool()> canChange;
        std::optional<QMargins> tapPadding;
        QMargins padding;
        QString semanticsIdentifier;
        QString semanticsLabel;
    };
    explicit DVCheckBoxV2(Options options, QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool value);
    QSize sizeHint() const override;
    // The area that reacts to taps: the image with its tap padding.
    QRect tapRect() const;
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    // Only the image with its tap padding reacts.
    bool hitButton(const QPoint &pos) const override { return tapRect().contains(pos); }

private:
    Options _o;
};
