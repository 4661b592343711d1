/*
 * Shows a picture behind a fixed frame and works out which part of it the frame covers. The state
 * is a scale and the widget position of the picture's top-left corner; painting, dragging, zooming
 * and sourceRect all work from these two. Each resize fits the picture anew, and each move or zoom
 * ends in clampOffset, which keeps the frame filled.
 */
#include "ui/imagecrop/crop_editor.h"

#include "ui/theme/theme_state.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// A ratio of zero or less falls back to a square, since frameRect divides by it.
CropEditor::CropEditor(QImage image, double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , _image(std::move(image))
    , _aspect(aspectRatio > 0 ? aspectRatio : 1.0)
{
    setObjectName(QStringLiteral("crop_editor"));
    setMinimumSize(200, 200);
    setCursor(Qt::OpenHandCursor);
}

// The largest frame of the wanted ratio inside a 24 px margin. A 648 x 448 widget leaves 600 x
// 400; for ratio 1 the full width would need height 600, so the height decides and the frame is
// 400 x 400 at (124, 24).
QRectF CropEditor::frameRect() const
{
    const double margin = 24;
    const double w = std::max(1.0, width() - 2 * margin);
    const double h = std::max(1.0, height() - 2 * margin);
    double fw = w;
    double fh = fw / _aspect;
    if (fh > h) {
        fh = h;
        fw = fh * _aspect;
    }
    return { (width() - fw) / 2, (height() - fh) / 2, fw, fh };
}

QRectF CropEditor::sourceRectFor(const QRectF &frame, QPointF offset, double scale, QSizeF imageSize)
{
    if (scale <= 0)
        return {};
    // Undoes the display transform: with the frame's left at 100, the offset at 40 and scale 2,
    // the cut starts at picture pixel 30.
    const QRectF source((frame.left() - offset.x()) / scale, (frame.top() - offset.y()) / scale,
        frame.width() / scale, frame.height() / scale);
    return source.intersected(QRectF(QPointF(0, 0), imageSize));
}

QRectF CropEditor::sourceRect() const
{
    return sourceRectFor(frameRect(), _offset, _scale, QSizeF(_image.size()));
}

// Drops any earlier zoom and drag. For a 400 x 400 frame and an 800 x 1000 picture the ratios are
// 0.5 and 0.4; the larger wins and shows 400 x 500, while 0.4 would leave gaps at the sides.
void CropEditor::fit()
{
    if (_image.isNull())
        return;
    const QRectF frame = frameRect();
    // The picture covers the frame at the smallest scale.
    _minScale = std::max(frame.width() / _image.width(), frame.height() / _image.height());
    _scale = _minScale;
    _offset = QPointF(
        frame.center().x() - _image.width() * _scale / 2, frame.center().y() - _image.height() * _scale / 2);
    clampOffset();
}

// Keeps the picture's edges on or outside the frame. With a frame from 124 to 524 and a picture
// 500 wide on screen, x may run from 24 to 124. std::clamp needs its lower bound not above the
// upper, which holds while the picture covers the frame.
void CropEditor::clampOffset()
{
    const QRectF frame = frameRect();
    const double w = _image.width() * _scale;
    const double h = _image.height() * _scale;
    _offset.setX(std::clamp(_offset.x(), frame.right() - w, frame.left()));
    _offset.setY(std::clamp(_offset.y(), frame.bottom() - h, frame.top()));
}

void CropEditor::resizeEvent(QResizeEvent *)
{
    fit();
}

void CropEditor::wheelEvent(QWheelEvent *e)
{
    e->accept();
    const int steps = e->angleDelta().y();
    // A purely horizontal scroll leaves before the guard is asked, so it can't use up an answer of
    // a guard that counts its calls.
    if (steps == 0 || (_guard && !_guard()))
        return;
    // One usual wheel notch is 120 units, which scales by about 1.2; the opposite notch undoes it
    // exactly.
    const double factor = std::pow(1.0015, steps);
    const double next = std::clamp(_scale * factor, _minScale, _minScale * 8);
    const QPointF at = e->position();
    // Keep the point under the mouse where it is.
    _offset = at - (at - _offset) * (next / _scale);
    // Set only after the offset, whose formula needs the old scale.
    _scale = next;
    clampOffset();
    update();
}

void CropEditor::mousePressEvent(QMouseEvent *e)
{
    _dragFrom = e->position();
}

void CropEditor::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    _offset += e->position() - _dragFrom;
    // Moving the start point along makes each event add only its own step.
    _dragFrom = e->position();
    clampOffset();
    update();
}

void CropEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    if (_image.isNull())
        return;
    p.drawImage(QRectF(_offset, QSizeF(_image.width() * _scale, _image.height() * _scale)), _image);
    const QRectF frame = frameRect();
    QPainterPath shade;
    shade.addRect(QRectF(rect()));
    // The second rectangle cuts a hole: under the path's default odd-even rule the area inside
    // both is not filled, so the frame stays unshaded.
    shade.addRect(frame);
    p.fillPath(shade, currentTheme().color(ColorRole::CropShadeV2));
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
}
