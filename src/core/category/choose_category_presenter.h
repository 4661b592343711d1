#pragma once

#include "bean/book.h"
#include "core/category/manage_presenter.h"

#include <QList>

#include <functional>
#include <optional>

// The load sequence of the category chooser: the local list at once, then
// the server's when due. A shared book is always fetched again. Loads that
// overlap (a book switch while one runs) carry a number: only the latest one
// reaches the sink.
class ChooseCategoryPresenter : public ManagePresenter {
public:
    // The rows to show; `loading` is true while a server fetch follows.
    using Sink = std::function<void(QList<Category> rows, bool loading)>;

    explicit ChooseCategoryPresenter(Sink sink, QObject *parent = nullptr);

    // `book` is the chooser's book when it has found one.
    QCoro::Task<> load(std::optional<qint64> bookId, int type, int depth, QList<qint64> excludeIds,
        std::optional<Book> book);
    // Whether the local list must be fetched again from the server.
    QCoro::Task<bool> chooserNeedsRefresh(
        QList<Category> local, std::optional<qint64> bookId, int type, std::optional<Book> book);
    // The user's book of that id, if the local table has it.
    static QCoro::Task<std::optional<Book>> findBook(qint64 bookId);

    // Roots in order, each followed at depth 2 by its subcategories; the
    // excluded ids are left out (an excluded root's subcategories stay).
    static QList<Category> filterList(
        const QList<Category> &roots, int depth, const QList<qint64> &excludeIds);

private:
    Sink _sink;
    quint64 _loads = 0;
};
