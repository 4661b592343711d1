#pragma once

#include "common/records/category.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ActivityIndicator;
class CategoryChooseListView;
class QStackedLayout;

// The lighter category chooser of the design kit's bottom sheet: the local
// categories of one book, each root followed by its subcategories, downloaded
// first when the table has none of that book. It only reports a tap and
// never closes itself.
class ChooseCategorySheetV2 : public QWidget {
    Q_OBJECT
public:
    // `depth` is kept for the callers: subcategories are listed at any depth.
    ChooseCategorySheetV2(QString title, qint64 bookId, int depth, int type,
        std::function<void(const Category &)> onSelect, QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    CategoryChooseListView *list() const { return _list; }

private:
    QCoro::Task<> _loadCategories();

    qint64 _bookId;
    int _type;
    bool _loading = true;
    CategoryChooseListView *_list = nullptr;
    ActivityIndicator *_spinner = nullptr;
    QStackedLayout *_stack = nullptr;
};
