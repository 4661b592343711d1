/*
 * Resolves an optional icon and colour into a tile and paints it, in two steps. resolveIconTile
 * settles the defaults, the kind of content and the card colour; paintIconTile then draws from
 * that look alone. IconWidget stores the raw choice and resolves it again at each paint, so a
 * theme colour used as default is read afresh each time.
 */
#include "ui/widget/iconpicker/icon_widget.h"

#include "core/config/server_host_config.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

IconTileLook resolveIconTile(const std::optional<QString> &icon, const std::optional<QColor> &color,
    bool solidImageCard, double radius, double iconSize)
{
    IconTileLook look;
    // Only a missing icon gets the default address. An icon that is present but empty stays empty
    // and ends as the smiley below.
    look.icon = icon.value_or(ServerHostConfig::getResUrl(QStringLiteral("cate_phone.png")));
    look.color = color.value_or(currentTheme().color(ColorRole::Hint));
    look.radius = radius;
    look.iconSize = iconSize;
    QColor soft = look.color;
    soft.setAlphaF(color ? 0.15 : 0.40);
    if (look.icon.startsWith(QLatin1String("http"))) {
        look.content = IconTileLook::Content::image;
        look.card = solidImageCard ? look.color : soft;
    } else {
        look.content = look.icon.isEmpty() ? IconTileLook::Content::smiley : IconTileLook::Content::text;
        look.card = soft;
    }
    return look;
}

void paintIconTile(QPainter &p, const QRectF &rect, const IconTileLook &look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.card);
    p.drawRoundedRect(rect, look.radius, look.radius);
    // Centred on the tile: in a 40 px tile a 24 px icon spans 8 to 32 both ways.
    const QRectF box(
        rect.center() - QPointF(look.iconSize / 2, look.iconSize / 2), QSizeF(look.iconSize, look.iconSize));
    if (look.content == IconTileLook::Content::image) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
        // The size asked for is in device pixels, 36 x 36 for a 24 px icon at ratio 1.5. A card
        // equal to the colour means the solid card, where an image in that same colour would not
        // show, so it is tinted white.
        const QImage img = IconPixmapCache::instance().icon(
            look.icon, (box.size() * dpr).toSize(), look.card == look.color ? QColor(Qt::white) : look.color);
        if (!img.isNull())
            p.drawImage(box, img);
    } else {
        QFont f = currentTheme().text(TextRole::BodyLarge).font();
        // Truncated to whole pixels: 24 gives 19.
        f.setPixelSize(int(look.iconSize * 0.8));
        p.setFont(f);
        p.setPen(currentTheme().color(ColorRole::MainText));
        p.drawText(rect, Qt::AlignCenter,
            look.content == IconTileLook::Content::text ? look.icon : QStringLiteral("😊"));
    }
    p.restore();
}

IconWidget::IconWidget(std::optional<QString> icon, std::optional<QColor> color, bool solidImageCard,
    double radius, QWidget *parent)
    : QWidget(parent)
    , _icon(std::move(icon))
    , _color(color)
    , _solid(solidImageCard)
    , _radius(radius)
{
    setFixedSize(sizeHint());
}

void IconWidget::setIcon(std::optional<QString> icon, std::optional<QColor> color)
{
    _icon = std::move(icon);
    _color = color;
    update();
}

IconTileLook IconWidget::look() const
{
    return resolveIconTile(_icon, _color, _solid, _radius);
}

void IconWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintIconTile(p, QRectF(rect()), look());
}
