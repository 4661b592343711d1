#pragma once

#include "bean/book.h"
#include "core/book/book_list_presenter.h"
#include "ui/base/dv_tappable.h"

#include <QPointer>
#include <QWidget>

class BookFilter;
class DVCheckBoxV2;
class QVBoxLayout;

// One book row: cover, name, labels and a check box.
class StatBookChooseRow : public DVTappable {
    Q_OBJECT
public:
    StatBookChooseRow(Book book, bool chosen, QWidget *parent = nullptr);
    const Book &book() const { return _book; }
    bool chosen() const { return _chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Book _book;
    bool _chosen;
    DVCheckBoxV2 *_check = nullptr;
};

// The book rows of the statistics filter list; they change the list's
// working copy of the chosen books.
class StatFilterBookList : public QWidget, public BookListView {
    Q_OBJECT
public:
    // `onTap` decides what a tap on a book does (one book always stays chosen).
    StatFilterBookList(
        BookFilter *chosen, std::function<void(const Book &)> onTap, QWidget *parent = nullptr);

    void onGetList(std::optional<QList<Book>> list, bool finished) override;
    const QList<Book> &books() const { return _books; }
    QList<StatBookChooseRow *> rows() const;
    // Loads the books (local first, then the server when stale).
    void start();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();

    QPointer<BookFilter> _chosen;
    std::function<void(const Book &)> _onTap;
    QList<Book> _books;
    BookListPresenterImpl *_presenter = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_title = nullptr;
};
