#pragma once

#include "ui/asset/preview/asset_list_model.h"
#include "ui/theme/app_theme.h"

#include <QStyledItemDelegate>

class QPainter;

// Sizes and colours of the account list, resolved against one theme.
struct AssetRowStyle {
    int marginH = 12; // the cards' distance from the list's edges
    int headerGap = 12; // above every header card
    int headerHeight = 52;
    int extraLineHeight = 48;
    int extraInset = 12;
    int rowHeight = 58;
    int creditRowHeight = 82;
    int paddingH = 16;
    int iconSize = 34;
    int iconGap = 12;
    int dividerIndent = 60;
    int barHeight = 4;
    int footerHeight = 24;
    int guideHeight = 72;
    double radius = 8;
    double labelRadius = 3;
    QColor page;
    QColor card;
    QColor input;
    QColor divider;
    QColor hint;
    QColor secondary; // the bar of a card with credit left
    QColor expense; // overdrawn bars and urgent repayment hints
    QColor iconBackground;
    TextStyle title;
    TextStyle name;
    TextStyle money;
    TextStyle small;
    TextStyle label;
    // Slide actions: edit in orange, delete in the error colour, hide in the
    // hint colour, sort in the secondary colour, all with white text.
    QColor slideEdit { 0xFF, 0x98, 0x00 };
    QColor slideDelete;
    QColor slideText { Qt::white };
    bool dark = false;
};
AssetRowStyle assetRowStyle(const AppTheme &theme);

int assetRowHeight(const AssetListRow &row, const AssetRowStyle &style);
// One position of the list, on an image in tests.
void paintAssetRow(QPainter &p, const QRect &rect, const AssetListRow &row, const AssetRowStyle &style);
// Where action `i` of an open row lies; empty when the row is not open.
QRectF assetSlideActionRect(const QRect &rect, const AssetListRow &row, const AssetRowStyle &style, int i);
// The action under `pos` of an open row, or -1.
int assetSlideActionAt(const QRect &rect, const AssetListRow &row, const AssetRowStyle &style, QPoint pos);
// A coloured label; returns its width.
int paintAssetLabel(
    QPainter &p, const QPointF &topLeft, const AssetListLabel &label, const AssetRowStyle &style);
// The page colour over `whole` and the card on it: the ground of the cards
// above the account rows.
void paintAssetCardFrame(QPainter &p, const QRect &whole, const QRectF &card, const AssetRowStyle &style);
// The shared mask of a hidden amount, sized from `style`, at one side of
// the box and centred up and down.
void paintAmountMask(
    QPainter &p, const QRectF &box, const TextStyle &style, Qt::Alignment align = Qt::AlignRight);

// Draws the headers and account rows of an AssetListModel; the two cards on
// top are widgets of their own and take the height they ask for.
class AssetListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The view's current account row gets the kit's focus ring while the
    // view has the focus by keys (a click's focus shows none).
    void setFocusMarked(bool marked) { _focusMarked = marked; }
    bool focusMarked() const { return _focusMarked; }

private:
    bool _focusMarked = false;
};
