#pragma once

#include "ui/base/icon_pixmap_cache.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdlib>

namespace picture_checks {

// Whether `shot` shows the picture at `path` in its own colours, `size`
// across with its top left at `at`: sampled at four points around the disc,
// away from the edge, against the picture rendered alone. A letter disc or a
// picture tinted one colour fails. Empty when it does, else what differs.
inline QString differenceFromPicture(const QImage &shot, QPoint at, int size, const QString &path)
{
    const QImage expected = IconPixmapCache::instance().icon(path, QSize(size, size));
    if (expected.isNull())
        return QStringLiteral("no picture at ") + path;
    const int q = size / 6;
    const QPoint points[]
        = { { q, size / 2 }, { size / 2, q }, { size - q, size / 2 }, { size / 2, size - q } };
    int compared = 0;
    for (const QPoint p : points) {
        const QColor want = expected.pixelColor(p);
        if (want.alpha() < 200)
            continue;
        ++compared;
        const QColor got = shot.pixelColor(at + p);
        if (std::abs(got.red() - want.red()) > 40 || std::abs(got.green() - want.green()) > 40
            || std::abs(got.blue() - want.blue()) > 40)
            return QStringLiteral("%1 at (%2,%3): %4 drawn, %5 in the picture")
                .arg(path)
                .arg(p.x())
                .arg(p.y())
                .arg(got.name(), want.name());
    }
    return compared > 0 ? QString() : QStringLiteral("nothing opaque to compare in ") + path;
}

} // namespace picture_checks
