/*
 * Puts one extra row, the head, above a flat list of results. Row 0 has no source row, and source
 * row n is row n + 1 here; changes of the source are passed on with that shift. _shownRows counts
 * the results announced to the views and changes only between a begin call and its end call. The
 * delegate reserves the head widget's height in row 0 and leaves the other rows to the bill
 * delegate.
 */
#include "ui/search/search_list_head.h"

#include <algorithm>

SearchListHeadProxy::SearchListHeadProxy(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void SearchListHeadProxy::setSourceModel(QAbstractItemModel *source)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    // The old results are withdrawn while their source is still set. With a null source only the
    // head's row remains.
    takeAllRows();
    QAbstractProxyModel::setSourceModel(source);
    if (!source)
        return;
    using M = QAbstractItemModel;
    connect(source, &M::dataChanged, this,
        [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
            // Rows not announced are cut off: with 5 shown, a change of source rows 3 to 9 is sent
            // on as rows 4 to 5.
            if (!tl.isValid() || tl.row() >= _shownRows)
                return;
            const int last = std::min(br.row(), _shownRows - 1);
            emit dataChanged(index(tl.row() + 1, 0), index(last + 1, 0), roles);
        });
    // Rows under a valid parent are skipped here and in the three handlers below, as this model is
    // flat. Begin and end must skip alike, or one would be left without the other.
    connect(source, &M::rowsAboutToBeInserted, this, [this](const QModelIndex &p, int first, int last) {
        if (!p.isValid())
            beginInsertRows({}, first + 1, last + 1);
    });
    connect(source, &M::rowsInserted, this, [this](const QModelIndex &p, int first, int last) {
        if (p.isValid())
            return;
        _shownRows += last - first + 1;
        endInsertRows();
    });
    connect(source, &M::rowsAboutToBeRemoved, this, [this](const QModelIndex &p, int first, int last) {
        if (!p.isValid())
            beginRemoveRows({}, first + 1, last + 1);
    });
    connect(source, &M::rowsRemoved, this, [this](const QModelIndex &p, int first, int last) {
        if (p.isValid())
            return;
        _shownRows -= last - first + 1;
        endRemoveRows();
    });
    // A reset or a new order of the results is told as all rows going and
    // the new ones coming: a reset of this model would take the head's
    // widget with it.
    connect(source, &M::modelAboutToBeReset, this, [this] { takeAllRows(); });
    connect(source, &M::modelReset, this, [this] { giveAllRows(); });
    // Withdrawing the rows also invalidates persistent indexes on them, so a selection among the
    // results does not survive a new order.
    connect(source, &M::layoutAboutToBeChanged, this, [this] { takeAllRows(); });
    connect(source, &M::layoutChanged, this, [this] { giveAllRows(); });
    connect(source, &M::rowsMoved, this, [this] {
        takeAllRows();
        giveAllRows();
    });
    giveAllRows();
}

void SearchListHeadProxy::takeAllRows()
{
    // An empty range must not be announced, since beginRemoveRows() needs a last row that is not
    // before the first.
    if (_shownRows <= 0)
        return;
    beginRemoveRows({}, 1, _shownRows);
    _shownRows = 0;
    endRemoveRows();
}

void SearchListHeadProxy::giveAllRows()
{
    const int n = sourceModel() ? sourceModel()->rowCount() : 0;
    // The second check keeps rows from being announced twice.
    if (n <= 0 || _shownRows > 0)
        return;
    beginInsertRows({}, 1, n);
    _shownRows = n;
    endInsertRows();
}

QModelIndex SearchListHeadProxy::index(int row, int column, const QModelIndex &parent) const
{
    // _shownRows itself is a valid row because of the head: 5 results use rows 0 to 5.
    if (parent.isValid() || column != 0 || row < 0 || row > _shownRows)
        return {};
    return createIndex(row, column);
}

QModelIndex SearchListHeadProxy::parent(const QModelIndex &) const
{
    return {};
}

int SearchListHeadProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + _shownRows;
}

int SearchListHeadProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex SearchListHeadProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() == 0 || !sourceModel())
        return {};
    return sourceModel()->index(proxyIndex.row() - 1, proxyIndex.column());
}

QModelIndex SearchListHeadProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.row() >= _shownRows)
        return {};
    return createIndex(sourceIndex.row() + 1, sourceIndex.column());
}

Qt::ItemFlags SearchListHeadProxy::flags(const QModelIndex &index) const
{
    // Row 0 maps to no source index, so its flags are given here: enabled but not selectable.
    if (index.isValid() && index.row() == 0)
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

QSize SearchListHeadDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() != 0 || index.parent().isValid())
        return BillListDelegate::sizeHint(option, index);
    // isHidden() reads the head's own state, so a head in a window not yet shown still gets its
    // height.
    if (!_head || _head->isHidden())
        return { option.rect.width(), 0 };
    const int w = option.rect.width();
    const int h = _head->hasHeightForWidth() && w > 0 ? _head->heightForWidth(w) : _head->sizeHint().height();
    return { w, h };
}

void SearchListHeadDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() == 0 && !index.parent().isValid())
        return; // the head's widget draws itself
    BillListDelegate::paint(painter, option, index);
}
