#include "ui/base/circle_image_view.h"

#include "core/image/network_image_cache.h"

#include <QPainter>

CircleImageView::CircleImageView(CircleImage image, QWidget *parent)
    : QWidget(parent)
    , _image(std::move(image))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Decorative: screen readers read the row's own label instead.
    setFocusPolicy(Qt::NoFocus);
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &url) {
        if (url == _image.imagePath)
            update();
    });
}

void CircleImageView::setImage(CircleImage image)
{
    _image = std::move(image);
    updateGeometry();
    update();
}

QSize CircleImageView::sizeHint() const
{
    const int s = qCeil(_image.size);
    return { s, s };
}

void CircleImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCircleImage(p, QPointF(0, 0), _image);
}
