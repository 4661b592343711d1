#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

// The crop editor over a picture: a fixed crop frame of the given aspect
// ratio in the middle, the picture dragged under it with the mouse and
// scaled with the wheel (each change of scale first asked of the owner).
class CropEditor : public QWidget {
    Q_OBJECT
public:
    explicit CropEditor(QImage image, double aspectRatio, QWidget *parent = nullptr);

    // Asked before every change of scale; false refuses it.
    void setScaleGuard(std::function<bool()> guard) { _guard = std::move(guard); }
    double scale() const { return _scale; }
    const QImage &image() const { return _image; }
    QRectF frameRect() const;
    // The part of the picture under the frame, in picture pixels.
    QRectF sourceRect() const;
    // Where the frame lies over a picture shown at `scale` with its top-left
    // at `offset`, in picture pixels, cut to the picture.
    static QRectF sourceRectFor(const QRectF &frame, QPointF offset, double scale, QSizeF imageSize);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    void fit();
    void clampOffset();

    QImage _image;
    double _aspect;
    double _scale = 1;
    double _minScale = 1;
    QPointF _offset;
    QPointF _dragFrom;
    std::function<bool()> _guard;
};
