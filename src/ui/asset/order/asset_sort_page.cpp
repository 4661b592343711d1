/*
 * Lets the user reorder the assets of one section in a drag list and save the result. The order
 * lives in the _assetList vector; the item model is only a picture of it, rebuilt after a load or
 * a move. Step moves pass through _moveItem into moveRow, which marks the order as changed, and
 * _saveOrders hands the whole vector to the presenter and closes the page on success. Both
 * coroutines hold a QPointer to the page, because it can be destroyed while they wait.
 */
#include "ui/asset/order/asset_sort_page.h"

#include "bean/asset_type.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/common/sort/sort_page_scaffold.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace asset_sort_detail {
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kRowHeight = 58;

QFont fontOf(double size, int weight)
{
    TextStyle t;
    t.size = size;
    t.weight = weight;
    return t.font();
}

// Paints one row: the name, the balance and the drag handle; a raised row
// is a whole rounded card lifted over the others.
void paintSortRow(QPainter *p, const QRectF &r, const QModelIndex &index, bool first, bool last)
{
    // The name gets the left 55 percent of the inner width and is elided there, while the balance
    // is right-aligned and ends 32 pixels before the inner edge to leave room for the handle.
    const AppTheme &theme = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double rad = 10;
    // On a side that is not an end of the list the shape is stretched 10 pixels past the row, and
    // the clip cuts the rounding off. A middle row of height 58 is drawn from -10 to 68, so its
    // visible edges are straight; a row that is both first and last keeps all four corners.
    path.addRoundedRect(r.adjusted(0, first ? 0 : -rad, 0, last ? 0 : rad), rad, rad);
    p->setClipRect(r);
    p->fillPath(path, theme.color(ColorRole::CardBgV2));
    p->setClipping(false);
    if (!first) {
        p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        p->drawLine(QPointF(r.left() + 16, r.top()), QPointF(r.right(), r.top()));
    }
    const QRectF in = r.adjusted(16, 0, -12, 0);
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    p->setFont(fontOf(15, 500));
    p->drawText(QRectF(in.left(), in.top(), in.width() * 0.55, in.height()), Qt::AlignLeft | Qt::AlignVCenter,
        p->fontMetrics().elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(in.width() * 0.55)));
    p->setPen(theme.color(ColorRole::SecondaryTextV2));
    p->setFont(fontOf(13, 400));
    p->drawText(in.adjusted(0, 0, -32, 0), Qt::AlignRight | Qt::AlignVCenter,
        index.data(Qt::UserRole + 2).toString());
    p->setPen(QPen(theme.color(ColorRole::Hint), 1.5));
    // The handle's three bars run from 18 to 4 pixels before the inner right edge and lie 5 pixels
    // apart, which leaves 14 pixels between them and the balance.
    const QPointF c(in.right() - 10, in.center().y());
    for (int i = -1; i <= 1; ++i)
        p->drawLine(QPointF(c.x() - 8, c.y() + i * 5), QPointF(c.x() + 6, c.y() + i * 5));
    p->restore();
}

} // namespace asset_sort_detail

// Despite its name, the localized prefix is put after the name, or after the type's name when no
// name was given.
QString AssetSortPage::titleFor(const AssetSortPresenter::Section &section, const QString &name)
{
    if (!name.isEmpty())
        return name + S::asset_sort_title_prefix();
    return AssetType::getTypeName(section.type) + S::asset_sort_title_prefix();
}

AssetSortPage::AssetSortPage(
    AssetSortPresenter::Section section, QString name, bool isSheet, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new AssetSortPresenter(section, this))
{
    using namespace asset_sort_detail;
    setObjectName(QStringLiteral("asset_sort_page"));
    auto *list = new SortDragList(kRowHeight, this);
    list->paintRow = paintSortRow;
    _list = list;
    SortPageScaffoldOptions o;
    o.title = titleFor(section, name);
    o.saveId = QStringLiteral("asset_sort_save");
    o.saveHighlight = false;
    o.withoutClose = isSheet;
    o.busy = themedLabel(QStringLiteral("…"), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint));
    o.busyId = QStringLiteral("asset_sort_busy");
    o.onSave = SortPageScaffold::saveWith(this, &AssetSortPage::_saveOrders, "asset order save");
    // The frame must exist before updateAction runs below, since that call dereferences it.
    _frame = std::make_unique<SortPageScaffold>(this, list, std::move(o));
    _model = new QStandardItemModel(this);
    list->setUp(_model, QStringLiteral("asset_sort_list"));
    SortPageScaffold::routeMoves(list, this);
    // Alt+Up and Alt+Down go through the presenter's bounds.
    QPointer<AssetSortPage> self = this;
    list->onMove = [self](int row, int delta) {
        if (self)
            self->_moveItem(row, delta);
    };
    // Shows the starting state, with nothing changed and nothing being saved.
    updateAction();
    if (autoLoad)
        SortPageScaffold::loadSoon(this, &AssetSortPage::loadFromDB, "asset order load");
}

// Defined here because the header only forward declares SortPageScaffold, and the unique_ptr needs
// the complete type to delete it.
AssetSortPage::~AssetSortPage() = default;

QCoro::Task<> AssetSortPage::loadFromDB()
{
    QPointer<AssetSortPage> self = this;
    auto rows = co_await _presenter->load();
    // The page is tested first, since its members may be touched only while it is alive. A load
    // without a result leaves the list as it was.
    if (!self || !rows)
        co_return;
    _assetList = std::move(rows.value());
    rebuildModel();
}

void AssetSortPage::rebuildModel()
{
    // Clearing also drops the view's current index, so moveRow has to set it again afterwards.
    _model->clear();
    for (const Asset &a : _assetList) {
        auto *item = new QStandardItem(a.name);
        item->setData(a.assetId, asset_sort_detail::kIdRole);
        // Debts and loans show their amount without a sign. paintSortRow reads this text back
        // under the same role, so the two numbers must stay equal.
        item->setData(a.isDebtLoan() ? formatMoney(std::fabs(a.getDebtLoanMoney()))
                                     : CurrencyHelper::getAssetMoneyFormat(a),
            Qt::UserRole + 2);
        // The drag and drop flags are left out, so Qt's own item dragging does not start on these
        // rows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
}

int AssetSortPage::draggedRow() const
{
    // The cast holds because the constructor puts a SortDragList into _list and nothing else
    // assigns it.
    return static_cast<SortDragList *>(_list)->draggedRow();
}

int AssetSortPage::dropTarget() const
{
    return static_cast<SortDragList *>(_list)->dropTarget();
}

double AssetSortPage::dragElevation() const
{
    return static_cast<SortDragList *>(_list)->elevation();
}

void AssetSortPage::moveRow(int from, int to)
{
    const int n = int(_assetList.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    // The asset is copied out before the erase, and `to` is its final position in the finished
    // list. Moving row 0 of A, B, C, D to 2 first leaves B, C, D and then gives B, C, A, D. The
    // largest allowed target, n - 1, equals the end of the shortened vector, which is a valid
    // place to insert.
    Asset a = _assetList[from];
    _assetList.erase(_assetList.begin() + from);
    _assetList.insert(_assetList.begin() + to, std::move(a));
    _isChanged = true;
    rebuildModel();
    _list->setCurrentIndex(_model->index(to, 0));
    updateAction();
}

void AssetSortPage::_moveItem(int index, int delta)
{
    // An empty target, such as for a step the presenter does not allow, makes the call do nothing.
    if (const auto target = AssetSortPresenter::moveTarget(index, delta, int(_assetList.size())))
        moveRow(index, *target);
}

QCoro::Task<> AssetSortPage::_saveOrders()
{
    // A second call during a running save, or one without changes, ends here, so one save runs at
    // a time.
    if (_isSaving || !_isChanged)
        co_return;
    QPointer<AssetSortPage> self = this;
    _isSaving = true;
    updateAction();
    const auto done = co_await _presenter->save(_assetList);
    if (!self)
        co_return;
    _isSaving = false;
    if (done) {
        // The flag is cleared only after success; a failed save keeps it, so the same order can be
        // sent again.
        _isChanged = false;
        closeRouteOf(this);
        co_return;
    }
    // The order on screen stays and Save is offered again.
    updateAction();
}

void AssetSortPage::updateAction()
{
    // Must follow a change of either flag for as long as the page stays open, because the frame is
    // told of the state only here.
    _frame->showState(_isChanged, _isSaving);
}
