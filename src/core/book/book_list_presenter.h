#pragma once

#include "bean/book.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// What a screen that shows the book list is told. `list` is none when there
// is nothing new; `finished` ends the busy state of the current refresh.
class BookListView {
public:
    virtual ~BookListView() = default;
    virtual void onGetList(std::optional<QList<Book>> list, bool finished) = 0;
};

// Visibility filters of the book lists.
namespace BookVisibility {
constexpr int kVisible = 1;
constexpr int kHidden = 0;
constexpr int kAll = -1;
} // namespace BookVisibility

// The one loader of the user's books: the local table first, the server
// when the local copy is stale, the current book kept in step with what the
// server returned. Loads that overlap carry a number: only the latest one
// reports to the view and writes the table.
class BookListPresenterImpl : public Presenter {
public:
    explicit BookListPresenterImpl(BookListView *view = nullptr, QObject *parent = nullptr);

    QCoro::Task<Done> refresh(int filter, bool force);
    QCoro::Task<Result<QList<Book>>> loadFromDB(int filter);
    bool needRefresh(const std::optional<QList<Book>> &list, int filter) const;
    // A server failure keeps the local rows and the refresh times.
    QCoro::Task<Result<QList<Book>>> loadFromAPI(int filter);
    QCoro::Task<Done> saveNewBookList(QList<Book> list, int filter);

    static QString refreshKey(int filter);
    static QStringList _getQueryWheres(int filter);
    static QVariantList _getQueryArgs(int filter);
    static void _sortBookList(QList<Book> &list);
    // The list as it is offered to choose from: the user's default book -1,
    // which neither the server nor the table holds as a row, first unless
    // only hidden books are asked for.
    static QList<Book> withDefaultBook(QList<Book> list, int filter);
    static void _checkCurrentBookChange(const QList<Book> &list);

    static constexpr qint64 kRefreshLimitMs = 43200000;

private:
    QCoro::Task<Result<QList<Book>>> _loadFromAPI(int filter, quint64 load);
    // Posts the request (not a coroutine: the call's closure stays out of the frame).
    QCoro::Task<Result<QList<Book>>> _requestList(QString uid, int filter);
    bool _superseded(quint64 load) const { return load != _loads; }
    void _report(quint64 load, int filter, std::optional<QList<Book>> list, bool finished);

    BookListView *_view;
    quint64 _loads = 0;
};
