#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// How an icon tile is drawn: a network image when the icon is an address,
// else the text itself (an emoji), else a smiley.
struct IconTileLook {
    enum class Content { image, text, smiley };
    Content content = Content::smiley;
    QString icon; // the address or the text
    QColor color; // tint of the image, base of the card
    QColor card; // the card behind the content
    double iconSize = 24;
    double radius = 12;
    double padding = 8;
};

// The saving-plan tile: no icon shows "cate_phone.png" of the resource
// host, no colour the hint colour. `solidImageCard` puts an image on a card
// of the colour itself (the list tile) instead of the 15 % tint (preview).
IconTileLook resolveIconTile(const std::optional<QString> &icon, const std::optional<QColor> &color,
    bool solidImageCard, double radius = 12, double iconSize = 24);
void paintIconTile(QPainter &p, const QRectF &rect, const IconTileLook &look);

class IconWidget : public QWidget {
public:
    IconWidget(std::optional<QString> icon, std::optional<QColor> color, bool solidImageCard = true,
        double radius = 12, QWidget *parent = nullptr);
    void setIcon(std::optional<QString> icon, std::optional<QColor> color);
    IconTileLook look() const;
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QString> _icon;
    std::optional<QColor> _color;
    bool _solid;
    double _radius;
};
