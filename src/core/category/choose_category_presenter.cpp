/*
 * Feeds the chooser's sink in up to two steps. load reads the local table, asks
 * chooserNeedsRefresh whether the server must be asked, shows the local rows, and then shows the
 * downloaded ones if a fetch was due. Every row list passes through filterList before it reaches
 * the sink.
 */
#include "core/category/choose_category_presenter.h"

#include "book/book_manager.h"
#include "core/session/session_context.h"
#include "database/book_dao.h"

#include <QPointer>

ChooseCategoryPresenter::ChooseCategoryPresenter(Sink sink, QObject *parent)
    : ManagePresenter(parent)
    , _sink(std::move(sink))
{
}

QList<Category> ChooseCategoryPresenter::filterList(
    const QList<Category> &roots, int depth, const QList<qint64> &excludeIds)
{
    auto excluded = [&](const Category &c) { return c.id && excludeIds.contains(*c.id); };
    QList<Category> out;
    for (const Category &root : roots) {
        if (!excluded(root))
            out << root;
        // Only true roots are expanded. At depth 2, a root 5 with subcategories 6 and 7 and 6
        // excluded gives 5, 7.
        const bool isRoot = root.level == 1 && root.parentId == -1;
        if (depth != 2 || !isRoot || !root.subList)
            continue;
        for (const Category &sub : *root.subList)
            if (!excluded(sub))
                out << sub;
    }
    return out;
}

QCoro::Task<std::optional<Book>> ChooseCategoryPresenter::findBook(qint64 bookId)
{
    BookDao dao;
    // A table failure is logged and then looks the same as a book that was not found.
    try {
        co_return co_await dao.findByUserAndId(bookId, SessionContext::instance().loginUserId());
    } catch (const std::exception &e) {
        presenter_detail::logTableFailure(QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ChooseCategoryPresenter::chooserNeedsRefresh(
    QList<Category> local, std::optional<qint64> bookId, int type, std::optional<Book> book)
{
    if (local.isEmpty())
        co_return true;
    // The default book -1 is not looked up. Without a known book, the age of the last refresh
    // decides.
    const qint64 id = bookId.value_or(BookManager::instance().getCurrentBookId());
    if (!book && id != -1)
        book = co_await findBook(id);
    if (book && book->membercount > 1)
        co_return true;
    co_return needRefresh(id, type);
}

QCoro::Task<> ChooseCategoryPresenter::load(
    std::optional<qint64> bookId, int type, int depth, QList<qint64> excludeIds, std::optional<Book> book)
{
    QPointer self = this;
    const quint64 load = ++_loads;
    const qint64 id = bookId.value_or(BookManager::instance().getCurrentBookId());
    Result<QList<Category>> local = co_await loadList(id, type);
    // The order matters: _loads is a member and may be read only while the presenter still exists.
    if (!self || load != _loads)
        co_return;
    // A failed local read counts as an empty list, which makes the fetch due.
    const QList<Category> roots = local ? local.value() : QList<Category>();
    const bool due = co_await chooserNeedsRefresh(roots, bookId, type, book);
    if (!self || load != _loads)
        co_return;
    _sink(filterList(roots, depth, excludeIds), due);
    if (!due)
        co_return;
    Result<CategoryTypeLists> remote = co_await refresh(id, type);
    if (!self || load != _loads)
        co_return;
    // A failed fetch keeps the local list on screen.
    if (!remote) {
        // Sent again with loading false, otherwise the chooser would go on showing a running
        // fetch.
        _sink(filterList(roots, depth, excludeIds), false);
        co_return;
    }
    _sink(filterList(remote.value().ofType(type), depth, excludeIds), false);
}
