#pragma once

#include "bean/book.h"
#include "bean/book_member.h"
#include "bean/book_type.h"
#include "core/network/api/book_api.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the book details page is told of its members.
class BookMemberView {
public:
    virtual ~BookMemberView() = default;
    virtual void onGetMembers(QList<BookMember> members) = 0;
};

// The members of one book from the server; the local member rows follow
// each successful load.
class BookMemberPresenterImpl : public Presenter {
public:
    explicit BookMemberPresenterImpl(BookMemberView *view, QObject *parent = nullptr);
    QCoro::Task<Done> getMembers(QString uid, qint64 bookId);

private:
    BookMemberView *_view;
};

// The reads of the book sheets and pages, owned by the screen that shows
// them: they die with it.
class BookReadsPresenter : public Presenter {
public:
    using Presenter::Presenter;

    // The book's local bills that stand (status other than 0).
    QCoro::Task<Result<int>> countBills(qint64 bookId);
    QCoro::Task<Result<BookDeleteCheckResult>> deleteCheck(qint64 bookId);
    QCoro::Task<Result<QString>> inviteCode(qint64 bookId);
    QCoro::Task<Result<Book>> bookByCode(QString code);

    // Covers: the cached list, whether it is due, and a fetch that caches
    // what the server gives.
    QCoro::Task<Result<QStringList>> localCovers();
    static bool coversDue(const QStringList &local);
    QCoro::Task<Result<QStringList>> fetchCovers();

    QCoro::Task<Result<QList<BookType>>> localTypes();
    static bool typesDue(const QList<BookType> &local);
    QCoro::Task<Result<QList<BookType>>> fetchTypes();

    static constexpr qint64 kCoverLimitMs = 86400000;
    static constexpr qint64 kTypeLimitMs = 7200000;
};
