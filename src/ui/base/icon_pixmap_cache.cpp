#include "ui/base/icon_pixmap_cache.h"

#include "core/asset/asset_icons.h"
#include "core/async/fire_and_forget.h"
#include "core/image/network_image_cache.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/image_decode.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>

#include <optional>

namespace {
// Far more than a screen of rows; past it the cache starts again.
constexpr int kMaxEntries = 1024;

// Painted from here without knowing their widget: every window draws again
// once (Qt folds the requests into one paint). A window's own update leaves
// out its opaque children (a list's viewport, a scroll area's page), so each
// shown widget is asked.
void redrawWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        w->update();
        for (QWidget *child : w->findChildren<QWidget *>())
            if (child->isVisible())
                child->update();
    }
}
} // namespace

IconPixmapCache &IconPixmapCache::instance()
{
    static IconPixmapCache *cache = new IconPixmapCache();
    return *cache;
}

IconPixmapCache::IconPixmapCache()
{
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, [this] { clear(); });
    auto &net = NetworkImageCache::instance();
    const auto settled = [this](const QString &url) {
        if (_waiting.remove(url))
            redrawWindows();
    };
    QObject::connect(&net, &NetworkImageCache::ready, settled);
    QObject::connect(&net, &NetworkImageCache::failed, [this](const QString &url) { _waiting.remove(url); });
}

void IconPixmapCache::clear()
{
    _images.clear();
    _badges.clear();
    _decoded.clear();
    _decodes = 0;
}

QCoro::Task<> IconPixmapCache::decode(QString path, QByteArray bytes, int width)
{
    const QImage raster = co_await decodeImageBytes(std::move(bytes), width);
    const DecodeKey key { path, width };
    _decoding.remove(key);
    if (_decoded.size() >= kMaxEntries)
        _decoded.clear();
    _decoded.insert(key, raster);
    redrawWindows();
}

QImage IconPixmapCache::icon(const QString &source, QSize pixelSize, QColor tint)
{
    if (source.isEmpty() || pixelSize.isEmpty())
        return {};
    const Key key { source, pixelSize, tint.isValid() ? tint.rgba() : 0u, tint.isValid() };
    if (auto it = _images.constFind(key); it != _images.constEnd())
        return *it;

    // Packaged images live at ":/<path below assets>"; other paths are read
    // as local files; network addresses come from the image cache.
    // Icons named by the server (account types) are packaged pictures.
    QString path = AssetIcons::resolve(source);
    std::optional<QByteArray> downloaded;
    QImage decoded; // of a downloaded raster
    if (path.startsWith(QLatin1String("assets/")))
        path = QStringLiteral(":/") + path.mid(7);
    const bool isSvg = QUrl(path).path().endsWith(QLatin1String(".svg"));
    if (NetworkImageCache::isFetchable(path)) {
        auto &net = NetworkImageCache::instance();
        downloaded = net.cached(path);
        if (!downloaded) {
            _waiting.insert(path);
            net.request(path);
            ++_pending;
            return {};
        }
        if (!isSvg) {
            // An icon-sized picture is decoded here; a larger one on a worker
            // at the width it is drawn at, and drawn into its size and tint
            // here once it is back.
            const DecodeKey dk { path, pixelSize.width() };
            if (_decoded.contains(dk)) {
                decoded = _decoded.take(dk);
            } else if (auto small
                = _decoding.contains(dk) ? std::nullopt : decodeSmallImageNow(*downloaded)) {
                decoded = std::move(*small);
            } else {
                if (!_decoding.contains(dk)) {
                    _decoding.insert(dk);
                    fireAndForget(decode(path, *downloaded, dk.width), "IconPixmapCache.decode");
                }
                ++_pending;
                return {};
            }
        }
    }
    QImage img(pixelSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        const QRectF target(QPointF(0, 0), QSizeF(pixelSize));
        if (isSvg) {
            QSvgRenderer svg;
            if (downloaded ? svg.load(*downloaded) : svg.load(path)) {
                // Downloaded vectors are fitted inside, keeping their shape.
                if (downloaded)
                    svg.setAspectRatioMode(Qt::KeepAspectRatio);
                svg.render(&ip, target);
            }
        } else {
            const QImage raster = downloaded ? decoded : QImage(path);
            if (!raster.isNull())
                ip.drawImage(target, raster);
        }
        if (tint.isValid()) {
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(img.rect(), tint);
        }
    }
    ++_decodes;
    if (_images.size() >= kMaxEntries)
        _images.clear();
    _images.insert(key, img);
    return img;
}

QImage IconPixmapCache::badge(const Badge &b)
{
    if (b.size <= 0)
        return {};
    const BadgeKey key { b.path, b.path.isEmpty() || b.photo ? b.letter : QString(), b.size, b.iconPercent,
        b.background.rgba(), b.foreground.rgba(), b.dpr, b.photo };
    if (auto it = _badges.constFind(key); it != _badges.constEnd())
        return *it;

    const QSize pixels = (QSizeF(b.size, b.size) * b.dpr).toSize();
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(b.dpr);
    img.fill(Qt::transparent);
    bool complete = true;
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, b.size, b.size);
        p.setPen(Qt::NoPen);
        p.setBrush(b.background);
        p.drawEllipse(box);
        const double inner = b.size * b.iconPercent;
        const QRectF innerBox(box.center().x() - inner / 2, box.center().y() - inner / 2, inner, inner);
        const QImage photo
            = b.photo && !b.path.isEmpty() ? this->icon(b.path, (box.size() * b.dpr).toSize()) : QImage();
        if (b.photo && !photo.isNull()) {
            QPainterPath round;
            round.addEllipse(box);
            p.setClipPath(round);
            p.drawImage(box, photo);
        } else if (b.path.isEmpty() || b.photo) {
            complete = b.path.isEmpty();
            p.setFont(TextStyle { inner * 0.8, 800, b.foreground }.font());
            p.setPen(b.foreground);
            p.drawText(box, Qt::AlignCenter, b.letter);
        } else {
            const QImage icon = this->icon(b.path, (innerBox.size() * b.dpr).toSize(), b.foreground);
            complete = !icon.isNull();
            if (complete)
                p.drawImage(innerBox, icon);
        }
    }
    if (!complete)
        return img;
    if (_badges.size() >= kMaxEntries)
        _badges.clear();
    _badges.insert(key, img);
    return img;
}
