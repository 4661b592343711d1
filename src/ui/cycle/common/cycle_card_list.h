#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStyledItemDelegate>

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

// The delegate of a cycle card list: the tips row, and each card's frame
// (its rounded shape with the focus ring) under what the subclass paints
// inside it. The model is a CycleCardListModel.
class CycleCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kSide = 12;
    static constexpr int kGap = 12;
    // Room under the tips so the floating bar never covers them.
    static constexpr int kTipsBottom = 88;

    // The card inside a row's rect.
    static QRect cardRect(const QRect &row);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const final;

protected:
    // Rows are laid out at least `minWidth` wide.
    CycleCardDelegate(int minWidth, QObject *parent);

    virtual QString tips() const = 0;
    virtual int cardHeight(const QModelIndex &index) const = 0;
    // Inside the card's frame; the painter is saved around it and antialiased.
    virtual void paintCard(QPainter *p, const QModelIndex &index, const QRect &card) const = 0;

private:
    int _minWidth;
};

namespace cycle_card {
// A card's status badge, its right edge at `right` and its top at `top`;
// returns its size.
QSize paintStatusChip(QPainter *p, const QString &text, const QColor &fill, int right, int top);
} // namespace cycle_card
