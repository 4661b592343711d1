#pragma once

#include "bean/book.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class BookListPresenterImpl;
class QStandardItemModel;
class SortDragList;
class SortPageScaffold;

// Puts the visible books in the user's own order by dragging rows (or
// Alt+Up and Alt+Down); Save sends the order and, once the server took it,
// writes it to the local book table.
class BookSortPage : public QWidget {
    Q_OBJECT
public:
    explicit BookSortPage(bool inDialog = false, QWidget *parent = nullptr);
    ~BookSortPage() override;

    QCoro::Task<> load();
    QCoro::Task<> _saveOrders();
    // A drop of row `from` at `to`.
    void moveRow(int from, int to);

    const QList<Book> &books() const { return _books; }
    bool isChanged() const { return _changed; }
    bool isSaving() const { return _saving; }
    SortDragList *list() const { return _list; }

private:
    void rebuildModel();
    void updateAction();

    BookListPresenterImpl *_presenter;
    QList<Book> _books;
    bool _changed = false;
    bool _saving = false;
    SortDragList *_list = nullptr;
    QStandardItemModel *_model = nullptr;
    std::unique_ptr<SortPageScaffold> _frame;
};
