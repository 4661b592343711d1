/*
 * Shows icon groups in a side list next to a grid of icons, both fed by one loader. Clicks go to
 * the loader, and its changed signal leads to rebuild(), which reloads both models and fits the
 * grid cells again. The first load starts after the page is first shown. The models keep copies of
 * the icons but read the chosen group from the loader, so they need it alive as long as they are
 * in use.
 */
#include "ui/widget/iconpicker/icon_list_page.h"

#include "core/async/fire_and_forget.h"
#include "responsive/responsive.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Private roles that connect IconLibraryModel::data() with the two delegates below.
enum { kAddressRole = Qt::UserRole + 1, kSelectedRole };

class GroupEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        const bool selected = index.data(kSelectedRole).toBool();
        // Trims 4 pixels at the top and bottom, so the highlight of a 44-pixel row is 36 high.
        const QRectF r = QRectF(option.rect).adjusted(0, 4, 0, -4);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor accent = theme.color(ColorRole::Secondary);
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(colorWithOpacity(accent, 0.15));
            p->drawRoundedRect(r, 8, 8);
        }
        TextStyle style = theme.text(TextRole::BodyMedium);
        style.weight = selected ? 700 : 400;
        p->setFont(style.font());
        p->setPen(selected ? accent : style.color);
        p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, index.data().toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), 44 };
    }
};

class IconCellDelegate : public QStyledItemDelegate {
public:
    IconCellDelegate(double iconSize, QObject *parent)
        : QStyledItemDelegate(parent)
        , _iconSize(iconSize)
    {
    }
    // Setting the size repaints nothing by itself; applyGridSettings() sets the grid size right
    // after it.
    void setIconSize(double size) { _iconSize = size; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        CategoryItemLook look;
        look.label = index.data().toString();
        look.icon = index.data(kAddressRole).toString();
        look.iconOptions.iconSize = _iconSize;
        look.elide = true;
        // The item is measured first and then centred in its cell. An item of 60 by 50 in a cell
        // of 100 by 80 starts 20 from the left and 15 from the top.
        const QSizeF size = categoryGridItemSize(look);
        const QRectF cell(option.rect);
        const QRectF item(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2,
            size.width(), size.height());
        p->save();
        paintCategoryGridItem(*p, item, look, currentTheme());
        p->restore();
    }

private:
    double _iconSize;
};

// A vertical hairline in the strong divider colour.
class DividerLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), strongDividerColorV2(currentTheme()));
    }
};

// Takes the guarded pointer by value, so a loader destroyed before the refresh begins makes this
// finish without doing anything.
QCoro::Task<> refreshLibrary(QPointer<IconListLoader> loader)
{
    if (loader)
        co_await loader->refreshData();
}

} // namespace

IconLibraryModel::IconLibraryModel(IconListLoader *loader, Kind kind, QObject *parent)
    : QAbstractListModel(parent)
    , _loader(loader)
    , _kind(kind)
{
    reload();
}

void IconLibraryModel::reload()
{
    // The list is replaced between the begin and end calls, as Qt requires, so attached views drop
    // their old indexes before they read new rows.
    beginResetModel();
    _icons.clear();
    if (_kind == Kind::icons) {
        _icons = _loader->gridIcons();
    } else {
        // Headers are added in the loader's order, so row i stands for group i. The click handler
        // of the side list and the selected role both rely on this.
        for (const CategoryIconGroup &g : _loader->groups())
            _icons << g.header;
    }
    endResetModel();
}

int IconLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_icons.size());
}

QVariant IconLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _icons.size())
        return {};
    const CategoryIcon &icon = _icons[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return _kind == Kind::groups ? icon.groupName.value_or(QString()) : icon.name.value_or(QString());
    case kAddressRole:
        return icon.icon.value_or(QString());
    case kSelectedRole:
        // Read from the loader at paint time, not from the copied list, so a change of group shows
        // once the view repaints.
        return _kind == Kind::groups && index.row() == _loader->groupIndex();
    default:
        return {};
    }
}

IconGridSettings IconGridSettings::forWindow(QSizeF window)
{
    // The small-phone test comes first and wins over the tablet test. The values are columns, cell
    // aspect and icon size.
    if (Responsive::isSmallPhone(window))
        return { 3, 1.3, getCategoryIconSize() };
    if (Responsive::isTablet(window))
        return { 5, Responsive::isLandscape(window) ? 1.5 : 1.0, 42 };
    return { 4, 1.2, getCategoryIconSize() };
}

IconListPage::IconListPage(std::optional<QString> icon, OnSelect onSelect, QWidget *parent)
    : QWidget(parent)
    , _onSelect(std::move(onSelect))
    , _loader(new IconListLoader(std::move(icon), this))
{
    setObjectName(QStringLiteral("icon_list_page"));
    _groupModel = new IconLibraryModel(_loader, IconLibraryModel::Kind::groups, this);
    _gridModel = new IconLibraryModel(_loader, IconLibraryModel::Kind::icons, this);

    _groupList = new QListView();
    _groupList->setObjectName(QStringLiteral("icon_group_list"));
    _groupList->setModel(_groupModel);
    _groupList->setItemDelegate(new GroupEntryDelegate(_groupList));
    _groupList->setSpacing(4);
    _groupList->setFrameShape(QFrame::NoFrame);
    _groupList->setSelectionMode(QAbstractItemView::NoSelection);
    _groupList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The click changes only the loader's group index; the new grid contents arrive through
    // rebuild().
    connect(_groupList, &QListView::clicked, this,
        [this](const QModelIndex &i) { _loader->setGroupIndex(i.row()); });

    _line = new DividerLine();
    _line->setFixedWidth(1);

    _grid = new QListView();
    _grid->setObjectName(QStringLiteral("icon_grid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setMovement(QListView::Static);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setUniformItemSizes(true);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    _grid->setContentsMargins(0, 12, 0, 0);
    _grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _grid->setModel(_gridModel);
    // applyGridSettings() casts this delegate to IconCellDelegate without a check, so another type
    // here would break it.
    _grid->setItemDelegate(new IconCellDelegate(getCategoryIconSize(), _grid));
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex &i) { _onClickItem(i.row()); });
    DVRefreshIndicatorOptions refresh;
    QPointer<IconListLoader> loader = _loader;
    refresh.onRefresh = [loader] { return refreshLibrary(loader); };
    _refresh = new DVRefreshIndicator(_grid, std::move(refresh));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_groupList, 1);
    row->addWidget(_line);
    row->addWidget(_grid, 4);
    connect(_loader, &IconListLoader::changed, this, &IconListPage::rebuild);
    rebuild();
}

void IconListPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    // Set before the timer is armed, so a second show event cannot queue a second load. Hiding and
    // showing the page again does not reload it.
    _started = true;
    // After the first frame, as the page is on screen.
    QPointer self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_loader->initData(), "IconListPage._initData");
    });
}

void IconListPage::rebuild()
{
    _groupModel->reload();
    _gridModel->reload();
    // Without groups the side list and its line are hidden and the grid stands alone.
    const bool groups = !_loader->groups().isEmpty();
    _groupList->setVisible(groups);
    _line->setVisible(groups);
    applyGridSettings();
}

void IconListPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyGridSettings();
}

void IconListPage::applyGridSettings()
{
    // The page's own size chooses the settings. While that is still empty, the size of the
    // top-level window stands in.
    QSizeF window = size();
    if (QWidget *w = window.isEmpty() ? nullptr : this->window())
        window = w->size();
    const IconGridSettings s = IconGridSettings::forWindow(window);
    static_cast<IconCellDelegate *>(_grid->itemDelegate())->setIconSize(s.iconSize);
    // At least 1, so a viewport without width cannot give a zero cell width.
    const int width = qMax(1, _grid->viewport()->width());
    // Rounding down keeps all columns within the width: 402 pixels in 4 columns give cells of 100
    // with 2 to spare. At an aspect of 1.2 such a cell is 83 high. Rounding up could push the last
    // column onto the next line.
    const int cellW = qMax(1, width / s.columns);
    _grid->setGridSize(QSize(cellW, int(cellW / s.aspect)));
}

void IconListPage::_onClickItem(int row)
{
    // iconAt() returns a default icon for a row out of range, so a stale row gives an empty
    // address instead of a crash.
    const QString address = _gridModel->iconAt(row).icon.value_or(QString());
    // The loader may refuse a tap, and then the owner is not told.
    if (!_loader->acceptTap(address))
        return;
    if (_onSelect)
        _onSelect(address);
}

QCoro::Task<> IconListPage::search(QString keyword)
{
    // The page may be destroyed while the search is pending. Code added after the wait must come
    // after this check before it touches a member.
    QPointer self = this;
    co_await _loader->search(std::move(keyword));
    if (!self)
        co_return;
}
