#pragma once

#include "core/utils/network_image_source.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

enum class BoxFit { contain, cover, fill };

// Where a picture of `natural` size lands inside `box` for a fit.
QRectF fittedRect(QSizeF natural, const QRectF &box, BoxFit fit);

// One view for a picture path that may be a packaged asset ("assets/…") or a
// web address, SVG or raster. With a width or height it sits in a box of that
// size; otherwise it takes the picture's own size.
class NetworkImageWrapper : public QWidget {
    Q_OBJECT
public:
    NetworkImageWrapper(QString url, std::optional<double> width = std::nullopt,
        std::optional<double> height = std::nullopt, BoxFit fit = BoxFit::contain, QWidget *parent = nullptr);

    QString url() const { return _url; }
    NetworkImageSource source() const { return _source; }
    bool hasBox() const { return _width || _height; }
    // False until a network picture has arrived.
    bool loaded() const;
    void setUrl(const QString &url);

    QSize sizeHint() const override;

    // The same picture painted into a list row, from the decoded-icon cache
    // so scrolling never decodes; nothing while a download is pending.
    static void paintCached(QPainter &p, const QRectF &box, const QString &url);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QSizeF naturalSize() const;
    std::optional<QByteArray> bytes() const;
    // Decodes once per picture, not on every paint; a downloaded raster on
    // a worker, shown when it is back.
    void reload();
    QCoro::Task<> decodeRaster(QByteArray bytes, quint64 generation);

    QString _url;
    NetworkImageSource _source;
    std::optional<double> _width;
    std::optional<double> _height;
    BoxFit _fit;
    QImage _raster;
    std::shared_ptr<class QSvgRenderer> _svg;
    quint64 _generation = 0; // of reload, so only the latest decode lands
};
