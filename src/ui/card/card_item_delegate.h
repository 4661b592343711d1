#pragma once

#include "bean/card.h"
#include "ui/theme/app_theme.h"

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>

class QPainter;

// The cards of a list, in order.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<Card> cards);
    const std::vector<Card> &cards() const { return _cards; }
    const Card &cardAt(int row) const { return _cards.at(size_t(row)); }
    // Moves one card; false when either position is outside the list.
    bool moveCard(int from, int to);
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_cards.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Card> _cards;
};

// What a card row shows, apart from the window.
struct CardRowLook {
    QString bank; // empty: no bank line
    QString info; // type name, holder and remark joined by spaces
    QString number; // as stored
    int imageCount = 0;
    // The small-size address of each image, in order.
    QStringList thumbUrls;
    bool withHandle = false;
};
CardRowLook cardRowLook(const Card &card, bool withHandle);
// The row's height at a width: one line of thumbnails per row that fills.
double cardRowHeight(const CardRowLook &look, double width);
// The thumbnail `i` of a row painted in `rect`.
QRectF cardThumbRect(const QRectF &rect, const CardRowLook &look, int i);
QRectF cardHandleRect(const QRectF &rect);
void paintCardRow(QPainter &p, const QRectF &rect, const CardRowLook &look, const AppTheme &theme);

// The thumbnail of a small-size image address at a pixel size: decoded once
// from the network image cache and cut to fill the square; null while it is
// still downloading (the download is started) or when it cannot be read.
QImage cardThumbnail(const QString &url, QSize pixelSize);

// Draws the card rows of a list view; the view repaints as thumbnails arrive.
class CardItemDelegate : public QStyledItemDelegate {
public:
    CardItemDelegate(bool withHandle, QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int kGap = 12; // space below each row

private:
    bool _withHandle;
};
