/*
 * Shows a picture given by path, from packaged resources or the network cache, as a widget or
 * painted straight into a row. setUrl classifies the path, requests a download if the cache lacks
 * it, and calls reload, which turns the bytes into either an SVG renderer or a raster. When the
 * cache signals ready for the current url, reload runs again. Network rasters that are not decoded
 * at once go through a coroutine, and the generation counter decides whether its result may still
 * be stored.
 */
#include "ui/widget/image/network_image_wrapper.h"

#include "core/async/fire_and_forget.h"
#include "core/image/image_format.h"
#include "core/image/network_image_cache.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/widget/image/image_decode.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

QRectF fittedRect(QSizeF natural, const QRectF &box, BoxFit fit)
{
    // An empty size has no ratio to keep, so it takes the whole box.
    if (fit == BoxFit::fill || natural.isEmpty())
        return box;
    QSizeF s = natural;
    // A 200 × 100 picture in a 100 × 100 box becomes 100 × 50 at y 25 with contain, and 200 × 100
    // at x -50 with cover, where the overhang is left to the painter's clip.
    s.scale(box.size(), fit == BoxFit::contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return { box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height() };
}

NetworkImageWrapper::NetworkImageWrapper(
    QString url, std::optional<double> width, std::optional<double> height, BoxFit fit, QWidget *parent)
    : QWidget(parent)
    , _width(width)
    , _height(height)
    , _fit(fit)
{
    // Connected before setUrl, so a ready signal raised while the request is made is not missed.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &u) {
        if (u == _url)
            reload();
    });
    setUrl(std::move(url));
}

void NetworkImageWrapper::setUrl(const QString &url)
{
    _url = url;
    _source = networkImageSourceFor(url);
    const bool network
        = _source == NetworkImageSource::networkSvg || _source == NetworkImageSource::networkRaster;
    if (network && NetworkImageCache::isFetchable(url) && !NetworkImageCache::instance().cached(url))
        NetworkImageCache::instance().request(url);
    reload();
}

void NetworkImageWrapper::reload()
{
    _raster = QImage();
    _svg.reset();
    // Raised on each reload, even when there are no bytes yet, so a decode begun for the previous
    // url cannot land later.
    const quint64 generation = ++_generation;
    if (const std::optional<QByteArray> data = bytes()) {
        const bool svg = _source == NetworkImageSource::assetSvg || _source == NetworkImageSource::networkSvg;
        if (svg)
            _svg = std::make_shared<QSvgRenderer>(*data);
        else if (_source == NetworkImageSource::networkRaster) {
            if (auto small = decodeSmallImageNow(*data))
                _raster = std::move(*small);
            else
                fireAndForget(decodeRaster(*data, generation), "NetworkImageWrapper.decode");
        } else
            _raster = ImageFormat::decode(*data); // a small packaged picture
    }
    updateGeometry();
    update();
}

QCoro::Task<> NetworkImageWrapper::decodeRaster(QByteArray bytes, quint64 generation)
{
    QPointer<NetworkImageWrapper> self = this;
    // A picture in a box of known width is kept at twice that (sharp on a
    // high-density screen), not at its full size.
    const int width = _width ? int(std::ceil(*_width * 2)) : 0;
    QImage img = co_await decodeImageBytes(std::move(bytes), width);
    // After the wait the widget may be gone or showing another picture; self is tested first
    // because _generation is a member.
    if (!self || generation != _generation)
        co_return;
    _raster = std::move(img);
    updateGeometry();
    update();
}

std::optional<QByteArray> NetworkImageWrapper::bytes() const
{
    switch (_source) {
    case NetworkImageSource::assetSvg:
    case NetworkImageSource::assetRaster: {
        // Drops the 7 characters of "assets/", so assets/a.svg opens as :/a.svg.
        QFile f(QStringLiteral(":/") + _url.mid(7));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }
    default:
        return NetworkImageCache::isFetchable(_url) ? NetworkImageCache::instance().cached(_url)
                                                    : std::nullopt;
    }
}

bool NetworkImageWrapper::loaded() const
{
    return (_svg && _svg->isValid()) || !_raster.isNull();
}

QSizeF NetworkImageWrapper::naturalSize() const
{
    if (_svg && _svg->isValid())
        return _svg->defaultSize();
    return _raster.size();
}

QSize NetworkImageWrapper::sizeHint() const
{
    const QSizeF natural = naturalSize();
    // A single given side sets the other by the picture's ratio: height 120 with a 300 × 200
    // picture gives width 180. While the natural size is empty, the missing side equals the given
    // one.
    double w = _width.value_or(0);
    double h = _height.value_or(0);
    if (!_width && !_height)
        return natural.toSize();
    if (!_width)
        w = natural.isEmpty() ? h : h * natural.width() / natural.height();
    if (!_height)
        h = natural.isEmpty() ? w : w * natural.height() / natural.width();
    return QSizeF(w, h).toSize();
}

void NetworkImageWrapper::paintEvent(QPaintEvent *)
{
    if (!loaded())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    // loaded() has already proved a set _svg valid here, because reload leaves _raster null
    // whenever it makes one.
    if (_svg)
        _svg->render(&p, fittedRect(_svg->defaultSize(), rect(), _fit));
    else
        p.drawImage(fittedRect(_raster.size(), rect(), _fit), _raster);
}

void NetworkImageWrapper::paintCached(QPainter &p, const QRectF &box, const QString &url)
{
    // The icon is asked for in device pixels: a 24 × 24 box at ratio 2 needs 48 × 48.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage img = IconPixmapCache::instance().icon(url, (box.size() * dpr).toSize());
    if (!img.isNull())
        p.drawImage(box, img);
}
