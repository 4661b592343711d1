/*
 * Feeds the shared sorting page with categories and writes their new order back. Loading keeps the
 * full records beside the plain rows given to the base class, and saving uses the returned ids to
 * put those records in order.
 */
#include "ui/category/sort/cate_sort_page.h"

#include "core/category/manage_presenter.h"
#include "generated/l10n/s.h"

#include <QPointer>

// The base class is initialised first, so the title is read from parentCate before it is moved
// into _parent.
CateSortPage::CateSortPage(
    qint64 bookId, int type, std::optional<Category> parentCate, bool inSheet, QWidget *parent)
    : RowsSortPage(titleFor(parentCate), QStringLiteral("category_sort"), inSheet, parent)
    , _bookId(bookId)
    , _type(type)
    , _parent(std::move(parentCate))
    , _presenter(new ManagePresenter(this))
{
    // Comes last because loadRows needs the presenter and _parent, which are set by now.
    startLoading();
}

QString CateSortPage::titleFor(const std::optional<Category> &parentCate)
{
    if (!parentCate)
        return S::category_sort_level_1();
    return QStringLiteral("[") + parentCate->name.value_or(QString()) + QStringLiteral("] ")
        + S::category_sort_level_2();
}

QCoro::Task<std::optional<QList<SortRow>>> CateSortPage::loadRows()
{
    QPointer self = this;
    Result<QList<Category>> read = _parent ? co_await _presenter->loadSubList(_parent->id.value_or(-1))
                                           : co_await _presenter->loadList(_bookId, _type);
    if (!self || !read)
        co_return std::nullopt;
    _categories = read.value();
    QList<SortRow> rows;
    for (const Category &c : std::as_const(_categories)) {
        SortRow row;
        row.id = QString::number(c.id.value_or(-1));
        row.name = c.name.value_or(QString());
        row.withCategoryIcon = true;
        row.icon = c.icon;
        rows << row;
    }
    co_return rows;
}

// Walks the ids in their new order and picks the matching record for each; an id without a record
// adds nothing. The last argument of reOrder is true when roots are being sorted.
QCoro::Task<bool> CateSortPage::saveRows(QStringList ids)
{
    QList<Category> ordered;
    for (const QString &id : ids)
        for (const Category &c : std::as_const(_categories))
            if (QString::number(c.id.value_or(-1)) == id)
                ordered << c;
    Done done = co_await _presenter->reOrder(ordered, _type, !_parent.has_value());
    co_return done.ok();
}
