#include "app/server.h"
#include "http/operation.h"
#include "modules/own_storage.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QtEndian>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cmath>

// Pictures of our own that the app asks this server for: the book covers to
// choose from ("settings/headimages"), the default book cover and the random
// avatars given to new users. They are drawn here, from a number, as PNG:
// nothing is copied from elsewhere and nothing needs to be installed.

namespace {

constexpr int kCoverCount = 12;
constexpr int kAvatarCount = 748; // the numbers the app picks from
constexpr int kCoverWidth = 360;
constexpr int kCoverHeight = 480;
constexpr int kAvatarSize = 160;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return Rgb { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

Rgb fromHsl(double h, double s, double l)
{
    auto f = [&](double n) {
        const double k = std::fmod(n + h / 30.0, 12.0);
        const double a = s * std::min(l, 1 - l);
        return 255.0 * (l - a * std::max(-1.0, std::min({ k - 3, 9 - k, 1.0 })));
    };
    return Rgb { f(0), f(8), f(4) };
}

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char len[4];
    qToBigEndian(quint32(data.size()), len);
    png.append(len, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    char crc[4];
    qToBigEndian(crc32(body), crc);
    png.append(crc, 4);
}

// An RGB image (rows of width * 3 bytes) as a PNG file.
QByteArray encodePng(int width, int height, const QByteArray &rgb)
{
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no filter
        raw.append(rgb.constData() + qsizetype(y) * width * 3, width * 3);
    }
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress puts the length before the zlib stream
    chunk(png, "IEND", QByteArray());
    return png;
}

void put(QByteArray &rgb, int width, int x, int y, Rgb c)
{
    char *p = rgb.data() + (qsizetype(y) * width + x) * 3;
    p[0] = char(std::clamp(int(std::lround(c.r)), 0, 255));
    p[1] = char(std::clamp(int(std::lround(c.g)), 0, 255));
    p[2] = char(std::clamp(int(std::lround(c.b)), 0, 255));
}

// A cover: a soft diagonal gradient of two hues, a band across the lower
// third and two circles of light, placed by the cover's number.
QByteArray drawCover(int n)
{
    const double hue = std::fmod(n * 137.508, 360.0);
    const Rgb top = fromHsl(hue, 0.55, 0.62);
    const Rgb bottom = fromHsl(std::fmod(hue + 40, 360.0), 0.60, 0.38);
    const double cx1 = kCoverWidth * (0.25 + 0.5 * ((n * 7) % 10) / 10.0);
    const double cy1 = kCoverHeight * 0.3;
    const double r1 = kCoverWidth * (0.18 + 0.02 * (n % 4));
    const double cx2 = kCoverWidth - cx1 * 0.6;
    const double cy2 = kCoverHeight * 0.52;
    const double r2 = r1 * 0.55;
    QByteArray rgb(qsizetype(kCoverWidth) * kCoverHeight * 3, '\0');
    for (int y = 0; y < kCoverHeight; ++y) {
        for (int x = 0; x < kCoverWidth; ++x) {
            const double t = (double(y) / kCoverHeight * 0.8 + double(x) / kCoverWidth * 0.2);
            Rgb c = mix(top, bottom, t);
            if (std::hypot(x - cx1, y - cy1) < r1)
                c = mix(c, Rgb { 255, 255, 255 }, 0.22);
            if (std::hypot(x - cx2, y - cy2) < r2)
                c = mix(c, Rgb { 255, 255, 255 }, 0.12);
            if (y > kCoverHeight * 0.68 && y < kCoverHeight * 0.74)
                c = mix(c, Rgb { 255, 255, 255 }, 0.3);
            put(rgb, kCoverWidth, x, y, c);
        }
    }
    return encodePng(kCoverWidth, kCoverHeight, rgb);
}

// An avatar: a mirrored five by five pattern in one hue on a pale ground,
// chosen by the avatar's number.
QByteArray drawAvatar(int n)
{
    quint32 bits = quint32(n) * 2654435761u;
    bits ^= bits >> 13;
    bits *= 0x5bd1e995u;
    bits ^= bits >> 15;
    const double hue = std::fmod(n * 47.0, 360.0);
    const Rgb ground = fromHsl(hue, 0.45, 0.92);
    const Rgb ink = fromHsl(hue, 0.55, 0.48);
    const int cell = kAvatarSize / 6;
    const int margin = (kAvatarSize - cell * 5) / 2;
    QByteArray rgb(qsizetype(kAvatarSize) * kAvatarSize * 3, '\0');
    for (int y = 0; y < kAvatarSize; ++y) {
        for (int x = 0; x < kAvatarSize; ++x) {
            Rgb c = ground;
            const int gx = (x - margin) / cell;
            const int gy = (y - margin) / cell;
            if (x >= margin && y >= margin && gx < 5 && gy < 5) {
                const int col = gx < 3 ? gx : 4 - gx;
                if (bits & (1u << (gy * 3 + col)))
                    c = ink;
            }
            put(rgb, kAvatarSize, x, y, c);
        }
    }
    return encodePng(kAvatarSize, kAvatarSize, rgb);
}

QString coverKey(int n)
{
    return QStringLiteral("covers/dovane_cover_%1.png").arg(n, 2, 10, QLatin1Char('0'));
}

// Drawn once each, then kept.
QByteArray picture(const QString &name, int n, QByteArray (*draw)(int))
{
    static QMutex mutex;
    static QHash<QString, QByteArray> drawn;
    QMutexLocker lock(&mutex);
    auto it = drawn.find(name);
    if (it == drawn.end())
        it = drawn.insert(name, draw(n));
    return *it;
}

void sendPng(httplib::Response &res, const QByteArray &png)
{
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(png.constData(), size_t(png.size()), "image/png");
}

void cover(ServerContext &, const httplib::Request &req, httplib::Response &res)
{
    const int n = QString::fromStdString(req.matches[1]).toInt();
    if (n < 1 || n > kCoverCount) {
        res.status = 404;
        return;
    }
    sendPng(res, picture(coverKey(n), n, drawCover));
}

void defaultCover(ServerContext &, const httplib::Request &, httplib::Response &res)
{
    sendPng(res, picture(coverKey(0), 0, drawCover));
}

void avatar(ServerContext &, const httplib::Request &req, httplib::Response &res)
{
    const int n = QString::fromStdString(req.matches[1]).toInt();
    if (n < 1 || n > kAvatarCount) {
        res.status = 404;
        return;
    }
    sendPng(res, picture(QStringLiteral("avatar/%1").arg(n), n, drawAvatar));
}

// The pictures of the app's cross-platform page, drawn as SVG: a device
// outline on a round ground of the platform's colour.
QByteArray platformSvg(const QString &ground, const QString &shape)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
                          "viewBox=\"0 0 48 48\"><circle cx=\"24\" cy=\"24\" r=\"24\" fill=\"%1\"/><g "
                          "fill=\"none\" stroke=\"#fff\" stroke-width=\"2.6\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\">%2</g></svg>")
        .arg(ground, shape)
        .toUtf8();
}

const QHash<QString, QByteArray> &platformPictures()
{
    static const QHash<QString, QByteArray> pictures {
        { QStringLiteral("logindevice_apple"),
            platformSvg(QStringLiteral("#1F1F24"),
                QStringLiteral("<rect x=\"17\" y=\"11\" width=\"14\" height=\"26\" rx=\"3\"/><path d=\"M22.5 "
                               "33h3\"/>")) },
        { QStringLiteral("logindevice_mac2"),
            platformSvg(QStringLiteral("#5B6270"),
                QStringLiteral("<rect x=\"13\" y=\"14\" width=\"22\" height=\"15\" rx=\"2\"/><path d=\"M10 "
                               "34h28\"/>")) },
        { QStringLiteral("logindevice_win"),
            platformSvg(QStringLiteral("#2F7BEF"),
                QStringLiteral(
                    "<path d=\"M14 16l8.5-1.2v8.7H14zM25.5 14.3 34 13v10.5h-8.5zM14 26.5h8.5v8.7L14 "
                    "34zM25.5 26.5H34V37l-8.5-1.3z\"/>")) },
        { QStringLiteral("logindevice_and"),
            platformSvg(QStringLiteral("#2DB36F"),
                QStringLiteral("<rect x=\"17\" y=\"11\" width=\"14\" height=\"26\" rx=\"3\"/><path d=\"M21 "
                               "15h6\"/>")) },
        { QStringLiteral("logindevice_andhd"),
            platformSvg(QStringLiteral("#25A065"),
                QStringLiteral("<rect x=\"12\" y=\"13\" width=\"24\" height=\"22\" rx=\"3\"/><path d=\"M22.5 "
                               "31h3\"/>")) },
        { QStringLiteral("logindevice_andwatch"),
            platformSvg(QStringLiteral("#1E9B8A"),
                QStringLiteral("<rect x=\"17\" y=\"17\" width=\"14\" height=\"14\" rx=\"4\"/><path d=\"M20 "
                               "17l1-5h6l1 5M20 31l1 5h6l1-5\"/>")) },
        { QStringLiteral("logindevice_hm"),
            platformSvg(QStringLiteral("#D9413B"),
                QStringLiteral("<circle cx=\"24\" cy=\"24\" r=\"7.5\"/><path d=\"M20 16.5l1-4.5h6l1 4.5M20 "
                               "31.5l1 4.5h6l1-4.5\"/>")) },
        { QStringLiteral("logindevice_more"),
            platformSvg(QStringLiteral("#8A8F99"),
                QStringLiteral("<path d=\"M16 24h.01M24 24h.01M32 24h.01\" stroke-width=\"4\"/>")) },
        { QStringLiteral("crossplatform_intro1v2"),
            platformSvg(QStringLiteral("#EB595E"),
                QStringLiteral("<rect x=\"10\" y=\"14\" width=\"20\" height=\"14\" rx=\"2\"/><path d=\"M8 "
                               "32h24\"/><rect x=\"31\" y=\"20\" width=\"8\" height=\"14\" rx=\"2\"/>")) },
        { QStringLiteral("crossplatform_intro2v2"),
            platformSvg(QStringLiteral("#25B87A"),
                QStringLiteral("<path d=\"M16 32h17a6 6 0 0 0 .6-12A9 9 0 0 0 16.2 21.5 5.3 5.3 0 0 0 16 "
                               "32z\"/><path d=\"M24 22v7M21 26l3 3 3-3\"/>")) },
    };
    return pictures;
}

void platformPicture(ServerContext &, const httplib::Request &req, httplib::Response &res)
{
    const auto it = platformPictures().constFind(QString::fromStdString(req.matches[1]));
    if (it == platformPictures().cend()) {
        res.status = 404;
        return;
    }
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(it->constData(), size_t(it->size()), "image/svg+xml");
}

void install(OperationTable &t)
{
    // The addresses of the covers, as the app draws them.
    t.add(QStringLiteral("settings/headimages"), Access::Public, Store::Kind::Read, [](Call &c) {
        const QString origin = c.origin();
        Json list = Json::array();
        for (int n = 1; n <= kCoverCount; ++n)
            list.push_back(toStd(origin + QLatin1Char('/') + coverKey(n)));
        return ok(Json { { "list", list } });
    });
    // The app adds the image style after the key ("!headimages").
    t.addRaw(QStringLiteral("GET"),
        QStringLiteral(R"(/covers/dovane_cover_([0-9]{2})\.png(?:![A-Za-z0-9_]{1,32})?)"), cover, 60);
    t.addRaw(QStringLiteral("GET"),
        QStringLiteral(
            R"(/(?:headerimages2/book_cover_default|custom_book_cover)\.jpg(?:![A-Za-z0-9_]{1,32})?)"),
        defaultCover, 60);
    t.addRaw(QStringLiteral("GET"), QStringLiteral(R"(/avatar/randv1_([0-9]{1,4})\.png)"), avatar, 60);
    t.addRaw(QStringLiteral("GET"), QStringLiteral(R"(/app/([a-z0-9_]{1,40})\.svg)"), platformPicture, 60);
}

} // namespace

static const ModuleInstaller installer("cover_images", install);

bool drawnPicture(const QString &key)
{
    static const QRegularExpression numbered(
        QStringLiteral(R"(^(?:covers/dovane_cover_([0-9]{2})|avatar/randv1_([0-9]{1,4}))\.png$)"));
    if (key == QLatin1String("headerimages2/book_cover_default.jpg")
        || key == QLatin1String("custom_book_cover.jpg"))
        return true;
    const QRegularExpressionMatch m = numbered.match(key);
    if (!m.hasMatch())
        return false;
    const bool isCover = !m.captured(1).isEmpty();
    const int n = (isCover ? m.captured(1) : m.captured(2)).toInt();
    return n >= 1 && n <= (isCover ? kCoverCount : kAvatarCount);
}
