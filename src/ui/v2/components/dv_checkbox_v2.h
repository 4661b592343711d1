#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The image a check box shows for its value in the given theme.
QString checkBoxV2ImagePath(bool value, bool dark);

// Check box drawn from packaged images. Keeps no value: the caller passes it
// in and rebuilds when onChanged reports the opposite value. `canChange`,
// asked before each change, may refuse it.
class DVCheckBoxV2 : public QWidget {
public:
    struct Options {
        bool value = false;
        double size = 16;
        std::function<void(bool)> onChanged;
        std::function<bool()> canChange;
        std::optional<QMargins> tapPadding;
        QMargins padding;
    };
    explicit DVCheckBoxV2(Options options, QWidget *parent = nullptr);

    bool value() const { return _o.value; }
    void setValue(bool value);
    QSize sizeHint() const override;
    // The area that reacts to taps: the image with its tap padding.
    QRect tapRect() const;
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    Options _o;
};
