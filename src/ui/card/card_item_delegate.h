#pragma once

#include "bean/card.h"
#include "ui/theme/app_theme.h"

#include <QAbstractListModel>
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
    bool withHandle = false;
};
CardRowLook cardRowLook(const Card &card, bool withHandle);
double cardRowHeight(const CardRowLook &look);
// The thumbnail `i` of a row painted in `rect`.
QRectF cardThumbRect(const QRectF &rect, const CardRowLook &look, int i);
QRectF cardHandleRect(const QRectF &rect);
void paintCardRow(QPainter &p, const QRectF &rect, const CardRowLook &look, const AppTheme &theme);

class CardItemDelegate : public QStyledItemDelegate {
public:
    CardItemDelegate(bool withHandle, QObject *parent = nullptr)
        : QStyledItemDelegate(parent)
        , _withHandle(withHandle)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int kGap = 12; // space below each row

private:
    bool _withHandle;
};
