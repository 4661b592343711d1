/*
 * Shows a bottom sheet with a spinner, loads the categories of one book and type, then swaps the
 * spinner for the list. The constructor builds both pages and starts the load, which runs once per
 * widget. Taps go straight from the list to the callback passed in.
 */
#include "ui/category/choose/choose_category_sheet_v2.h"

#include "core/async/fire_and_forget.h"
#include "core/category/base_presenter.h"
#include "core/category/choose_category_presenter.h"
#include "ui/category/choose/category_choose_model.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QStackedLayout>
#include <QVBoxLayout>

ChooseCategorySheetV2::ChooseCategorySheetV2(QString title, qint64 bookId, int depth, int type,
    std::function<void(const Category &)> onSelect, QWidget *parent)
    : QWidget(parent)
    , _bookId(bookId)
    , _type(type)
{
    (void)depth;
    setObjectName(QStringLiteral("choose_category_sheet_v2"));
    auto *body = new QWidget();
    _stack = new QStackedLayout(body);
    auto *spinnerBox = new QWidget(body);
    auto *centre = new QVBoxLayout(spinnerBox);
    _spinner = new ActivityIndicator(10, {}, spinnerBox);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    spinnerBox->setMinimumHeight(120);
    _list = new CategoryChooseListView(body);
    _list->setOnSelect(std::move(onSelect));
    // The first widget added to a stacked layout becomes the current one, so the spinner has to go
    // in before the list.
    _stack->addWidget(spinnerBox);
    _stack->addWidget(_list);

    DVBottomSheetV2::Options o;
    o.title = std::move(title);
    o.child = body;
    o.heightFactor = 0.9;
    auto *sheet = new DVBottomSheetV2(std::move(o), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    // Started last, because the coroutine uses _list and _stack, which must exist by then.
    fireAndForget(_loadCategories(), "ChooseCategorySheetV2._loadCategories");
}

QCoro::Task<> ChooseCategorySheetV2::_loadCategories()
{
    // The widget may be deleted during the wait; the pointer then turns null and no member is
    // touched.
    QPointer self = this;
    ManagePresenter presenter;
    Result<QList<Category>> roots = co_await presenter.loadListOrFetch(_bookId, _type);
    if (!self)
        co_return;
    // A failed load counts as an empty list, so the spinner goes away in that case too.
    const QList<Category> rows
        = ChooseCategoryPresenter::filterList(roots ? roots.value() : QList<Category>(), 2, {});
    _list->categoryModel()->setCategories(rows);
    _list->updateGeometry();
    _loading = false;
    _stack->setCurrentWidget(_list);
    updateGeometry();
}
