#pragma once

#include "common/records/category.h"
#include "ui/common/sort/rows_sort_page.h"

class ManagePresenter;

// The order of a book's roots of one type, or of one root's subcategories.
class CateSortPage : public RowsSortPage {
    Q_OBJECT
public:
    CateSortPage(
        qint64 bookId, int type, std::optional<Category> parentCate, bool inSheet, QWidget *parent = nullptr);

    static QString titleFor(const std::optional<Category> &parentCate);

protected:
    QCoro::Task<std::optional<QList<SortRow>>> loadRows() override;
    QCoro::Task<bool> saveRows(QStringList ids) override;

private:
    qint64 _bookId;
    int _type;
    std::optional<Category> _parent;
    ManagePresenter *_presenter;
    QList<Category> _categories;
};
