/*
 * Shows one root category as a card and, when the card is built expanded, its subcategories as a
 * grid below the header. The header paints the icon and name itself, while the more button and the
 * arrow are child widgets placed by a layout. The grid has no child widgets: painting, hit testing
 * and key moves share cell indices, with the subcategories first and the add cell last. Mouse and
 * keyboard taps meet in tapCell(), which opens the create page or calls the owner's callback. Both
 * widgets keep their own copy of the category, so changed data needs newly built widgets.
 */
#include "ui/category/category_manage_item.h"

#include "core/period/picker_grid_layout.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/category/category_item.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace categorymanage {

constexpr int kRowHeight = 56;
constexpr int kSidePadding = 16;
constexpr double kCardRadius = 12;
constexpr int kGridPadding = 8;

// Falls back to 390 x 844 only for a null widget, since window() returns the widget itself when it
// has no parent window.
QSizeF windowOf(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    return top ? QSizeF(top->size()) : QSizeF(390, 844);
}

// The "more" button: three dots in a circle, in the hint colour.
class MoreButton : public DVTappable {
public:
    explicit MoreButton(QWidget *parent)
        : DVTappable(parent)
    {
        setFixedSize(32, 32);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        const QColor tint = theme.color(ColorRole::Hint);
        // The image is requested in device pixels and drawn into a 20 x 20 logical box, which
        // keeps it sharp on dense screens: at a ratio of 2 it is asked for at 40 x 40.
        const QImage icon
            = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_more_circle_vert.svg"),
                QSize(20, 20) * devicePixelRatioF(), tint);
        const QRectF box(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        if (!icon.isNull())
            p.drawImage(box, icon);
        if (hasFocus()) {
            p.setPen(QPen(theme.color(ColorRole::Secondary), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

} // namespace categorymanage

// _subs is filled from _root, not from the moved-from parameter, so _root has to stay declared
// before _subs in the class. A root without a list gives no subcategories, which leaves just the
// add cell.
CategorySubListWidget::CategorySubListWidget(Category root, OnSub onSub, QWidget *parent)
    : QWidget(parent)
    , _root(std::move(root))
    , _subs(_root.subList.value_or(QList<Category>()))
    , _onSub(std::move(onSub))
{
    setObjectName(QStringLiteral("category_sub_list_") + QString::number(_root.id.value_or(-1)));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the height-for-width flag takes effect only once the changed
    // copy is set again.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(S::category_option_add_sub());
}

int CategorySubListWidget::cellCount() const
{
    return int(_subs.size()) + 1;
}

// The column count follows the size of the whole window; the width passed in plays no part in it.
int CategorySubListWidget::columnsFor(int) const
{
    return categorySubListColumns(categorymanage::windowOf(this));
}

int CategorySubListWidget::columns() const
{
    return columnsFor(width());
}

// One sample label sets the height of every cell, so rows stay even whatever the names are. A
// measured height of 61.2 becomes 62, plus 8 above and 8 below, so 78.
int CategorySubListWidget::cellHeight() const
{
    CategoryItemLook look;
    look.label = QStringLiteral("M");
    return int(std::ceil(categoryGridItemSize(look).height())) + 2 * categorymanage::kGridPadding;
}

int CategorySubListWidget::heightForWidth(int width) const
{
    // At least one column, so the division holds. Rows round up: 9 subcategories and the add cell
    // on 4 columns give (10 + 3) / 4 = 3 rows.
    const int cols = qMax(1, columnsFor(width));
    const int rows = (cellCount() + cols - 1) / cols;
    return rows * cellHeight();
}

QSize CategorySubListWidget::sizeHint() const
{
    const int w = width() > 0 ? width() : 360;
    return { w, heightForWidth(w) };
}

void CategorySubListWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // sizeHint() depends on the current width, so the layout has to ask for it again after a
    // resize.
    updateGeometry();
}

QRect CategorySubListWidget::cellRect(int index) const
{
    const int cols = qMax(1, columns());
    // The column width stays fractional until the end, so rounding errors do not add up: 370 over
    // 4 columns is 92.5, and column 3 starts at 277.5 before rounding, where whole steps of 92
    // would put it at 276.
    const double w = double(width()) / cols;
    const int h = cellHeight();
    const int row = index / cols;
    const int col = index % cols;
    return QRectF(col * w, row * h, w, h).toRect();
}

// Searches the same rectangles that paintEvent() uses, so a tap hits what is seen. Free places
// after the add cell in the last row give -1.
int CategorySubListWidget::cellAt(const QPoint &pos) const
{
    for (int i = 0; i < cellCount(); ++i)
        if (cellRect(i).contains(pos))
            return i;
    return -1;
}

void CategorySubListWidget::tapCell(int index)
{
    // Also catches the -1 that cellAt() gives for a miss.
    if (index < 0 || index >= cellCount())
        return;
    _current = index;
    update();
    // The add cell has no entry in _subs, so it must be handled before the lookup below: with 3
    // subcategories it is cell 3, while _subs ends at 2. The root travels as a QVariant holding a
    // Category, and the route reads it back as that type.
    if (isAddCell(index)) {
        // The create page under this root.
        NamedRoutes::push(Routes::kCategorySubmit,
            { { QStringLiteral("parent"), QVariant::fromValue(_root) }, { QStringLiteral("type"), 0 } },
            this);
        return;
    }
    if (_onSub)
        _onSub(_root, _subs.at(index));
}

void CategorySubListWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    for (int i = 0; i < cellCount(); ++i) {
        // Takes off the padding that cellHeight() added above and below, which leaves the item the
        // height it was measured with.
        const QRectF cell
            = QRectF(cellRect(i)).adjusted(0, categorymanage::kGridPadding, 0, -categorymanage::kGridPadding);
        if (hasFocus() && i == _current) {
            p.setPen(QPen(theme.color(ColorRole::Secondary), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(cellRect(i)).adjusted(2, 2, -2, -2), 8, 8);
        }
        if (!isAddCell(i)) {
            CategoryItemLook look = categoryItemForSelect(_subs.at(i), i, false);
            look.iconOptions.withBg = false;
            look.elide = true;
            paintCategoryGridItem(p, cell, look, theme);
            continue;
        }
        // The add cell: a plus in a circle above its label, in the hint colour.
        const double size = getCategoryIconSize();
        const QColor hint = theme.color(ColorRole::Hint);
        const QRectF circle(cell.center().x() - size / 2, cell.top(), size, size);
        p.setPen(Qt::NoPen);
        p.setBrush(getCategoryIconBgColor(theme, false, hint));
        p.drawEllipse(circle);
        p.setPen(QPen(getCategoryIconColor(theme, false), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Half the length of each stroke. For an icon size of 40 it is 40 * 0.6 / 2 - 2 = 10, so
        // the plus is 20 wide inside the circle.
        const double arm = size * 0.6 / 2 - 2;
        p.drawLine(QPointF(circle.center().x() - arm, circle.center().y()),
            QPointF(circle.center().x() + arm, circle.center().y()));
        p.drawLine(QPointF(circle.center().x(), circle.center().y() - arm),
            QPointF(circle.center().x(), circle.center().y() + arm));
        QFont f = theme.text(TextRole::BodySmall).font();
        f.setPixelSize(int(getCategoryTextSize()));
        p.setFont(f);
        p.setPen(categoryItemLabelColor(theme, false, hint));
        // The label gets what is left of the cell under the circle after a gap of 2, and is cut to
        // that width with the font it is drawn in.
        const QRectF label(
            cell.left(), circle.bottom() + 2, cell.width(), cell.bottom() - circle.bottom() - 2);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
            QFontMetricsF(f).elidedText(S::category_option_add_sub(), Qt::ElideRight, label.width()));
    }
}

void CategorySubListWidget::mousePressEvent(QMouseEvent *e)
{
    // Taken here, so the row around the grid does not count a tap.
    e->accept();
}

void CategorySubListWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        tapCell(cellAt(e->position().toPoint()));
}

void CategorySubListWidget::keyPressEvent(QKeyEvent *e)
{
    int next = _current;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Off the grid's edge the move gives nothing and the mark stays.
        next = PickerKeys::move(e->key(), _current, cellCount(), columns(), 1).value_or(_current);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Returns without passing the key on, so Enter and Space on a cell do not travel up to the
        // row that holds the grid.
        tapCell(_current);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    if (next >= 0 && next < cellCount()) {
        _current = next;
        update();
    }
}

CategoryManageItemWidget::CategoryManageItemWidget(Category root, bool expanded, OnCategory onTap,
    OnCategory onOption, CategorySubListWidget::OnSub onSub, QWidget *parent)
    : DVTappable(parent)
    , _root(std::move(root))
    , _expanded(expanded)
{
    setSemantics(QStringLiteral("category_manage_item_") + QString::number(_root.id.value_or(-1)),
        _root.name.value_or(QString()));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The handlers pass a reference to this widget's own _root, which is valid only while the
    // widget lives; a callback that rebuilds the list has to copy what it needs first.
    setOnTap([this, onTap] {
        if (onTap)
            onTap(_root);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    // The icon and the name are painted; the row keeps their room.
    row->setContentsMargins(categorymanage::kSidePadding + int(getCategoryIconSize()) + 12, 0, 12, 0);
    // Pushes the button and the arrow to the right edge; paintEvent() then takes the button's
    // position as the limit for the name.
    row->addStretch(1);
    _more = new categorymanage::MoreButton(this);
    _more->setSemantics(
        QStringLiteral("category_manage_more_") + QString::number(_root.id.value_or(-1)), S::common_option());
    _more->setOnTap([this, onOption] {
        if (onOption)
            onOption(_root);
    });
    row->addWidget(_more);
    _chevron = new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, !_expanded, this);
    row->addWidget(_chevron);
    auto *rowBox = new QWidget(this);
    rowBox->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    rowBox->setFixedHeight(categorymanage::kRowHeight);
    rowBox->setLayout(row);
    column->addWidget(rowBox);
    // The state is fixed at construction: a collapsed row has no grid, so _subList stays null, and
    // opening or closing the row takes a new widget.
    if (_expanded) {
        _subList = new CategorySubListWidget(_root, std::move(onSub), this);
        column->addWidget(_subList);
    }
}

void CategoryManageItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), categorymanage::kCardRadius, categorymanage::kCardRadius);
    p.fillPath(card, theme.color(ColorRole::Card));
    if (_subList) {
        // The grid sits on the page colour inside the card.
        QPainterPath ground;
        // Children are painted after their parent, so this ground lies under the grid. It is inset
        // by 8 on the left, right and bottom and flush with the header at the top.
        const QRectF under = QRectF(_subList->geometry()).adjusted(8, 0, -8, -8);
        ground.addRoundedRect(under, 8, 8);
        p.fillPath(ground, theme.color(ColorRole::Background));
    }
    const double size = getCategoryIconSize();
    CategoryIconOptions icon;
    // A missing list and an empty one count the same here.
    icon.withSub = _root.subList && !_root.subList->isEmpty();
    paintCategoryIcon(p, QPointF(categorymanage::kSidePadding, (categorymanage::kRowHeight - size) / 2),
        _root.name.value_or(QString()), _root.icon, icon, theme);
    const TextStyle style = theme.text(TextRole::BodyMedium);
    p.setFont(style.font());
    p.setPen(style.color.isValid() ? style.color : theme.color(ColorRole::MainText));
    const double left = categorymanage::kSidePadding + size + 12;
    // The layout moves the button into the row box, so x() is relative to that box. It matches the
    // coordinates here because the column has no margins and the box starts at 0; a left margin on
    // the column would shift the limit of the name.
    const QRectF name(left, 0, _more->x() - left - 8, categorymanage::kRowHeight);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(style.font()).elidedText(_root.name.value_or(QString()), Qt::ElideRight, name.width()));
    // Frames the header alone, as the grid marks its own current cell.
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::Secondary), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0, 0, width(), categorymanage::kRowHeight).adjusted(1, 1, -1, -1), 10, 10);
    }
}

// Without a parent the caller owns the returned widget; with one, the parent deletes it.
QWidget *buildCategoryItemForManage(QWidget *parent, const Category &root, bool expanded,
    CategoryManageItemWidget::OnCategory onTap, CategoryManageItemWidget::OnCategory onOption,
    CategorySubListWidget::OnSub onSub)
{
    return new CategoryManageItemWidget(
        root, expanded, std::move(onTap), std::move(onOption), std::move(onSub), parent);
}

QWidget *buildCategorySubList(QWidget *parent, const Category &root, CategorySubListWidget::OnSub onSub)
{
    return new CategorySubListWidget(root, std::move(onSub), parent);
}
