#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

// Category and account icons, decoded once per source, size and tint and
// kept until the theme changes (a new theme tints them anew). Lists paint
// from here, so scrolling never decodes an image.
class IconPixmapCache {
public:
    static IconPixmapCache &instance();

    // The icon at `path` ("assets/…", a resource, a local file, or a network
    // address already in the image cache) drawn into `pixelSize`, tinted with
    // `tint` when it is valid. Null when it cannot be read (yet); a network
    // image not downloaded yet is requested and not remembered as missing.
    // A downloaded picture is decoded off the UI thread: null until then,
    // and the windows are drawn again once it is ready.
    QImage icon(const QString &path, QSize pixelSize, QColor tint = {});

    // The round icon of a list row: a disc of `background`, `size` across,
    // holding the icon at `path` tinted `foreground` at `iconPercent` of the
    // diameter, or `letter` when there is no path. Made at `dpr` so it is
    // drawn at its top left without scaling. While its icon is still being
    // downloaded the disc alone comes back, not remembered.
    struct Badge {
        QString path;
        QString letter;
        int size = 40;
        double iconPercent = 0.6;
        QColor background;
        QColor foreground;
        qreal dpr = 1;
        // A photo (an avatar): drawn untinted, filling the disc, with the
        // letter showing until it has arrived or when it cannot be read.
        bool photo = false;
    };
    QImage badge(const Badge &badge);

    void clear();
    int size() const { return int(_images.size() + _badges.size()); }
    // How many images were decoded since the last clear.
    int decodeCount() const { return _decodes; }
    // Goes up each time a network image was asked for before it was
    // downloaded, so a painter can tell it drew a placeholder.
    int pendingCount() const { return _pending; }

private:
    IconPixmapCache();
    struct Key {
        QString path;
        QSize size;
        QRgb tint;
        bool tinted;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.path, k.size.width(), k.size.height(), k.tint, k.tinted);
    }

    struct BadgeKey {
        QString path;
        QString letter;
        int size;
        double iconPercent;
        QRgb background;
        QRgb foreground;
        qreal dpr;
        bool photo;
        bool operator==(const BadgeKey &) const = default;
    };
    friend size_t qHash(const BadgeKey &k, size_t seed)
    {
        return qHashMulti(
            seed, k.path, k.letter, k.size, k.iconPercent, k.background, k.foreground, k.dpr, k.photo);
    }

    // Network images asked for before they were downloaded: when one
    // arrives, the windows are drawn again, so every row that showed its
    // placeholder takes the picture.
    QSet<QString> _waiting;
    // Downloaded rasters being decoded, and those decoded but not drawn yet,
    // by address and the width they are drawn at.
    struct DecodeKey {
        QString path;
        int width;
        bool operator==(const DecodeKey &) const = default;
    };
    friend size_t qHash(const DecodeKey &k, size_t seed) { return qHashMulti(seed, k.path, k.width); }
    QCoro::Task<> decode(QString path, QByteArray bytes, int width);
    QSet<DecodeKey> _decoding;
    QHash<DecodeKey, QImage> _decoded;
    QHash<Key, QImage> _images;
    QHash<BadgeKey, QImage> _badges;
    int _decodes = 0;
    int _pending = 0;
};
