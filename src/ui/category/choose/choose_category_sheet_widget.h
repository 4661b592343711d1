#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "ui/v2/components/dv_header_action_v2.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ActivityIndicator;
class CategoryChooseListView;
class ChooseCategoryPresenter;
class QLabel;

// The book switch in the chooser's title row: the book's name (or "Books")
// and a right arrow, in the highlighted colour.
class ChooseCategoryBookAction : public DVHeaderActionV2 {
public:
    explicit ChooseCategoryBookAction(QWidget *parent = nullptr);
    void setText(QString text);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

struct ChooseCategorySheetOptions {
    QList<qint64> excludeIds;
    bool withBookEntry = false; // the book switch in the title row
};

// The general category chooser: the local categories of a book at once,
// then the server's when due (a shared book always). Lists roots only
// (depth 1) or each root with its subcategories under it (depth 2), leaves
// out given ids, and can switch to another book from its title. It reports a
// tap with the category and the book shown; it never closes itself.
class ChooseCategorySheetWidget : public QWidget {
public:
    using OnSelect = std::function<void(const Category &, const std::optional<Book> &)>;

    using Options = ChooseCategorySheetOptions;

    ChooseCategorySheetWidget(QString title, std::optional<qint64> bookId, int depth, int type,
        OnSelect onSelect, Options options = {}, QWidget *parent = nullptr);
    ~ChooseCategorySheetWidget() override;

    const std::optional<Book> &book() const { return _book; }
    std::optional<qint64> bookId() const { return _bookId; }
    bool loading() const { return _loading; }
    CategoryChooseListView *list() const { return _list; }
    ChooseCategoryBookAction *bookAction() const { return _bookAction; }
    QWidget *emptyPlaceHolder() const;

    // Runs the load sequence again for the sheet's book.
    QCoro::Task<> loadData();
    // Makes `picked` the sheet's book and reloads, unless it is the same book.
    void onBookPicked(const Book &picked);

private:
    QCoro::Task<> _findBook();
    QCoro::Task<> _chooseBook();
    void onRows(QList<Category> rows, bool loading);
    void updateBookAction();

    std::optional<Book> _book;
    std::optional<qint64> _bookId = -1;
    int _depth;
    int _type;
    OnSelect _onSelect;
    Options _o;
    bool _loading = true;
    ChooseCategoryPresenter *_presenter = nullptr;
    ChooseCategoryBookAction *_bookAction = nullptr;
    CategoryChooseListView *_list = nullptr;
    QLabel *_empty = nullptr;
    ActivityIndicator *_spinner = nullptr;
};
