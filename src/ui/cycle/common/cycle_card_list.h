#pragma once

#include <QAbstractListModel>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

// A cycle tab's list: one card per record, and one last row with the tips.
class CycleCardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IsTipsRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    bool isTips(int row) const { return row == cardCount(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    virtual int cardCount() const = 0;
    virtual QString tipsText() const = 0;
    // What a screen reader says for a card.
    virtual QString cardText(int row) const = 0;
};

// The painting the cycle cards share: the tips row, and the card's rounded
// shape with a focus ring.
namespace cycle_card {
struct Margins {
    int side;
    int gap;
    int tipsBottom; // room under the tips so the floating bar never covers them
};

QSize tipsSize(int width, const QString &tips, Margins m);
void paintTips(QPainter *p, const QRect &row, const QString &tips, Margins m);
void paintShape(QPainter *p, const QStyleOptionViewItem &option, const QRect &card);
} // namespace cycle_card
