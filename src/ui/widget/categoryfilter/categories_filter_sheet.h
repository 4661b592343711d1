#pragma once

#include "bean/book.h"
#include "bean/filter/categories_filter.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CategoryFilterTreeModel;
class CategoryFilterListView;
class DVButtonV2;
class QLabel;
class QStackedLayout;

// Choosing the categories a bill list or a statistics view is filtered by:
// the merged trees of the given books, a three-state box per group, Reset
// and Confirm in the header.
class CategoriesFilterSheet : public QWidget {
    Q_OBJECT
public:
    // What Confirm closes with; the sheet writes it before it closes.
    using Outcome = std::shared_ptr<std::optional<CategoriesFilter>>;

    CategoriesFilterSheet(QList<Book> books, std::optional<CategoriesFilter> filter, Outcome outcome = {},
        QWidget *parent = nullptr);

    // The result of Confirm; none when the sheet is dismissed otherwise.
    using QWidget::show;
    static QCoro::Task<std::optional<CategoriesFilter>> show(
        QWidget *context, QList<Book> books, std::optional<CategoriesFilter> filter);

    bool loading() const { return _loading; }
    bool loadFailed() const { return _failed; }
    CategoryFilterTreeModel *model() const { return _model; }
    CategoryFilterListView *list() const { return _list; }

private:
    QCoro::Task<> _loadCategories();
    void _confirm();
    void _reset();
    void setLoading(bool loading);

    QList<Book> _books;
    Outcome _outcome;
    bool _loading = true;
    bool _failed = false;
    CategoryFilterTreeModel *_model = nullptr;
    CategoryFilterListView *_list = nullptr;
    QStackedLayout *_stack = nullptr;
    QLabel *_message = nullptr;
    DVButtonV2 *_resetBtn = nullptr;
    DVButtonV2 *_confirmBtn = nullptr;
};
