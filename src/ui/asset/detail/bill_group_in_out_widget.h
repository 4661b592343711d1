#pragma once

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/stat_set.h"
#include "ui/billlist/bill_list_delegate.h"

#include <QPointer>
#include <QWidget>

class BillListModel;

// What the group header of an account's bills shows: its title (a statement
// cycle adds its date range), the inflow and outflow lines and whether the
// group is folded.
struct BillGroupInOut {
    QString title;
    QString dateRange; // empty: one line
    QString inflowText;
    QString outflowText;
    bool collapsed = false;
    static BillGroupInOut of(AbsBillGroup &group, bool collapsed);
};

// The group header row of the common and credit account pages, painted by
// the list's delegate: a card (fully rounded while folded, rounded at the
// top while open) with the title at the left, the two totals right-aligned
// and an arrow. A tap on the totals opens the breakdown instead of folding.
class BillGroupInOutWidget {
public:
    static constexpr int kTopMargin = 12;
    static constexpr int kCardHeight = 56;
    static constexpr int kArrow = 14;
    static int height() { return kTopMargin + kCardHeight; }
    static void paint(QPainter &p, const QRect &rect, const BillGroupInOut &group, const BillRowStyle &style);
    // Where the totals column sits in a row painted at `rect`.
    static QRect totalsRect(const QRect &rect, const BillGroupInOut &group, const BillRowStyle &style);
};

// Bills through the shared bill delegate, group headers as in/out rows.
// The rows of `model` (or of an identity proxy over it) are read by row.
class AssetDetailListDelegate : public BillListDelegate {
    Q_OBJECT
public:
    AssetDetailListDelegate(BillListModel *model, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The group header's contents at `row`, none for a bill.
    std::optional<BillGroupInOut> groupAt(int row) const;
    const BillRowStyle &rowStyle() const;
    // Room above the first row, where the page's header card (and the
    // loading row under it) scrolls with the rows, and below the last row,
    // so the floating bar never hides a bill; `contentRect` is a row's rect
    // without them.
    void setLeadingSpace(int height) { _lead = height; }
    int leadingSpace() const { return _lead; }
    void setTrailingSpace(int height) { _trail = height; }
    int trailingSpace() const { return _trail; }
    QRect contentRect(int row, const QRect &rect) const;

private:
    int extraAbove(int row) const { return row == 0 ? _lead : 0; }
    int extraBelow(int row) const;

    int _lead = 0;
    int _trail = 0;
    QPointer<BillListModel> _model;
    mutable BillRowStyle _style;
    mutable quint64 _generation = 0;
};

// A divider line entry of the breakdown, 16 high.
class InOutPopMenuDivider : public QWidget {
    Q_OBJECT
public:
    explicit InOutPopMenuDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The breakdown of one group, shown as a card under its anchor (1, 8 below
// its lower left corner). Its entries are text only; a tap anywhere else or
// Esc closes it.
class InOutDetailsWidget : public QWidget {
    Q_OBJECT
public:
    InOutDetailsWidget(const StatSet &set, const std::optional<QString> &currency, QWidget *parent = nullptr);

    // Opens the card in the window of `anchorHost`, under `anchor` (in the
    // host's coordinates).
    static InOutDetailsWidget *open(
        const StatSet &set, const std::optional<QString> &currency, QWidget *anchorHost, const QRect &anchor);
    // The texts of its entries in order ("" for a divider).
    QStringList entryTexts() const;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
