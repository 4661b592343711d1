#pragma once

#include "bean/book.h"
#include "core/book/book_list_presenter.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QWidget>

class QStackedWidget;
class QStandardItemModel;
class QLabel;
class SearchWidgetInList;
class DVRefreshAppBarButton;
class TextEditingController;

// The cover grid of the book list: a tap on a tile chooses its book, a tap
// on its "more" mark opens its details; Enter chooses the current tile and
// the menu key (or Shift+Enter) opens its details.
class BookGridView : public QListView {
    Q_OBJECT
public:
    explicit BookGridView(QWidget *parent = nullptr);
    std::function<void(const Book &)> onChoose;
    std::function<void(const Book &)> onMore;
    void setColumns(int columns, double ratio);
    int columns() const { return _columns; }
    Book bookAt(const QModelIndex &index) const;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    int _columns = 1;
    double _ratio = 2.4785714285714286;
};

// The user's books (filter 1) or the hidden ones (filter 0) as cover tiles:
// choose the current book, open a book's details, search by name, reload
// from the server, create, copy or join a book, order them, see the hidden
// ones.
class BookListPage : public QWidget, public BaseState, public BookListView {
    Q_OBJECT
public:
    explicit BookListPage(int filter = BookVisibility::kVisible, QWidget *parent = nullptr);

    void onGetList(std::optional<QList<Book>> list, bool finished) override;
    QCoro::Task<> _refresh(bool force);

    bool loaded() const { return _loaded; }
    const QList<Book> &shownBooks() const { return _shown; }
    BookGridView *grid() const { return _grid; }
    int filter() const { return _filter; }

    QCoro::Task<> chooseBook(Book book);
    QCoro::Task<> showAddSheet();
    QCoro::Task<> showSettingSheet();
    QCoro::Task<> copyBook();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildContent();
    void applySearch();
    void rebuildGrid();
    void openDetails(const Book &book);

    int _filter;
    bool _loaded = false;
    QList<Book> _all;
    QList<Book> _shown;
    QString _search;
    BookListPresenterImpl *_presenter;
    QStackedWidget *_stack = nullptr;
    BookGridView *_grid = nullptr;
    QStandardItemModel *_model = nullptr;
    QWidget *_emptyHidden = nullptr;
    QWidget *_noMatch = nullptr;
    SearchWidgetInList *_searchBox = nullptr;
    QWidget *_emptyRoom = nullptr;
    TextEditingController *_searchText = nullptr;
    DVRefreshAppBarButton *_refreshButton = nullptr;
};
