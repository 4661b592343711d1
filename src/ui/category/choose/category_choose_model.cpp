/*
 * Feeds a flat list of categories to a list view, paints its rows and reports the picked one. The
 * view creates its own model and delegate; the owner fills the model and sets the select callback.
 * The delegate takes the whole category straight from the model, while the roles serve callers
 * that ask through data().
 */
#include "ui/category/choose/category_choose_model.h"

#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QStyle>

// A full reset: the view drops its current row, and indices or at() references taken earlier are
// no longer valid.
void CategoryChooseModel::setCategories(QList<Category> categories)
{
    beginResetModel();
    _categories = std::move(categories);
    endResetModel();
}

int CategoryChooseModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(_categories.size());
}

QVariant CategoryChooseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _categories.size())
        return {};
    const Category &c = _categories.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.name.value_or(QString());
    case CategoryIdRole:
        return QVariant::fromValue<qint64>(c.id.value_or(-1));
    case IndentRole:
        return categoryChooseRowIndent(c);
    case IconRole:
        return c.icon.value_or(QString());
    case SemanticsIdRole:
        return QStringLiteral("category_item_") + QString::number(c.id.value_or(-1));
    default:
        return {};
    }
}

QSize CategoryChooseDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), kCategoryChooseRowHeight };
}

void CategoryChooseDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast succeeds only when the view shows this model directly; with a proxy model in
    // between, no row would be painted.
    const auto *model = qobject_cast<const CategoryChooseModel *>(index.model());
    if (!model)
        return;
    const bool focused = option.state & QStyle::State_HasFocus;
    paintCategoryChooseRow(*painter, option.rect, model->at(index.row()), currentTheme(), focused);
}

CategoryChooseListView::CategoryChooseListView(QWidget *parent)
    : QListView(parent)
    , _model(new CategoryChooseModel(this))
{
    setObjectName(QStringLiteral("category_choose_list"));
    setModel(_model);
    setItemDelegate(new CategoryChooseDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and reuse its size. This holds because the delegate gives
    // every row the same height, which contentHeight() relies on too.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // A click picks the row; where the style also activates on a single
    // click, activation alone does, so a click never picks twice.
    if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
        connect(this, &QListView::clicked, this, [this](const QModelIndex &i) { pick(i); });
    connect(this, &QListView::activated, this, [this](const QModelIndex &i) { pick(i); });
}

void CategoryChooseListView::pick(const QModelIndex &index)
{
    // Without a callback a pick does nothing.
    if (index.isValid() && _onSelect)
        _onSelect(_model->at(index.row()));
}

int CategoryChooseListView::contentHeight() const
{
    return int(_model->rowCount()) * kCategoryChooseRowHeight;
}

QSize CategoryChooseListView::sizeHint() const
{
    return { 360, contentHeight() };
}
