#pragma once

#include "ui/base/ui_base.h"

#include <QWidget>

// A round category or account image as a view of its own, so a downloaded
// icon repaints only this view when it arrives. Hidden from screen readers.
class CircleImageView : public QWidget {
    Q_OBJECT
public:
    explicit CircleImageView(CircleImage image, QWidget *parent = nullptr);

    const CircleImage &image() const { return _image; }
    void setImage(CircleImage image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CircleImage _image;
};
