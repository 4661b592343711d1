/*
 * Shows the merged category trees of several books in a sheet and hands the confirmed choice to
 * the caller that awaits it. show() shares one outcome slot with the sheet, _confirm() fills it
 * and closes the route, and show() reads it once the sheet has ended. The constructor builds the
 * widgets, then starts the load with both buttons off; a complete load fills the model and turns
 * them on.
 */
#include "ui/widget/categoryfilter/categories_filter_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/category/manage_presenter.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/categoryfilter/category_filter_list.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

// Without an outcome the sheet makes a slot of its own, so _confirm() can write through the
// pointer unchecked. The filter supplies just the ids that start out ticked; categories without an
// id are passed over.
CategoriesFilterSheet::CategoriesFilterSheet(
    QList<Book> books, std::optional<CategoriesFilter> filter, Outcome outcome, QWidget *parent)
    : QWidget(parent)
    , _books(std::move(books))
    , _outcome(outcome ? std::move(outcome) : std::make_shared<std::optional<CategoriesFilter>>())
{
    setObjectName(QStringLiteral("categories_filter_sheet"));
    QList<qint64> ids;
    if (filter) {
        for (const Category &c : filter->categories) {
            if (c.id)
                ids << *c.id;
        }
    }
    _model = new CategoryFilterTreeModel(ids, this);

    DVBtnV2WhiteOptions resetOptions;
    resetOptions.semanticsIdentifier = QStringLiteral("categories_filter_reset");
    _resetBtn = DVBtnV2::secondaryWhite(
        S::common_reset(), [this] { _reset(); }, resetOptions);
    DVBtnV2WhiteOptions confirmOptions;
    confirmOptions.isPrime = true;
    confirmOptions.semanticsIdentifier = QStringLiteral("categories_filter_confirm");
    _confirmBtn = DVBtnV2::secondaryWhite(
        S::common_confirm(), [this] { _confirm(); }, confirmOptions);

    // Page 0 holds the spinner and the error message, page 1 the list. setLoading() picks by these
    // numbers, so the order of the addWidget calls matters.
    auto *content = new QWidget();
    _stack = new QStackedLayout(content);
    auto *spinnerBox = new QWidget();
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addStretch();
    auto *spinner = new ActivityIndicator(10);
    spinner->setObjectName(QStringLiteral("categories_filter_loading"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _message = new QLabel();
    _message->setObjectName(QStringLiteral("categories_filter_message"));
    _message->setAlignment(Qt::AlignCenter);
    _message->hide();
    spinnerLayout->addWidget(_message, 0, Qt::AlignCenter);
    spinnerLayout->addStretch();
    spinnerBox->setMinimumHeight(160);
    _stack->addWidget(spinnerBox);
    _list = new CategoryFilterListView(_model);
    _stack->addWidget(_list);

    DVBottomSheetV2::Options o;
    o.title = S::category();
    o.headerActions = { _resetBtn, _confirmBtn };
    o.child = content;
    auto *frame = new DVBottomSheetV2(std::move(o));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // These two come last: the load runs at once up to its first suspension, and with no books it
    // finishes inside this call, so the model, buttons and stack must exist.
    setLoading(true);
    fireAndForget(_loadCategories(), "CategoriesFilterSheet._loadCategories");
}

void CategoriesFilterSheet::setLoading(bool loading)
{
    _loading = loading;
    _resetBtn->setEnabled(!loading);
    _confirmBtn->setEnabled(!loading);
    _stack->setCurrentIndex(loading || _failed ? 0 : 1);
}

QCoro::Task<> CategoriesFilterSheet::_loadCategories()
{
    // The sheet can be destroyed while a read is awaited, so this pointer is tested after the
    // co_await, before a member is touched.
    QPointer self = this;
    ManagePresenter presenter;
    CategoryFilterGroupsBuilder builder;
    const QList<Book> books = _books;
    const int types[] = { 0, 1 }; // expense, then income
    for (const Book &book : books) {
        for (int type : types) {
            auto roots = co_await presenter.loadListOrFetch(book.bookId, type);
            if (!self)
                co_return;
            if (!roots.ok()) {
                // A read that fails ends the wait with a message instead of
                // spinning until the user gives up; the buttons stay off.
                _failed = true;
                // setLoading(false) is not reached on this path, so _loading stays true and
                // _confirm() and _reset() keep returning early. Groups read so far are dropped
                // with the builder.
                _message->setText(S::common_load_error());
                _message->show();
                if (auto *spinner = findChild<QWidget *>(QStringLiteral("categories_filter_loading")))
                    spinner->hide();
                co_return;
            }
            builder.add(roots.value());
        }
    }
    // Filled before the page is switched, so the list appears with its rows in place.
    _model->setGroups(builder.groups());
    setLoading(false);
}

// Confirming with nothing ticked still writes a value, a filter without categories, which the
// caller can tell from a dismissal that leaves the slot empty.
void CategoriesFilterSheet::_confirm()
{
    if (_loading)
        return;
    *_outcome = _model->result();
    closeRouteOf(this, true);
}

void CategoriesFilterSheet::_reset()
{
    if (_loading)
        return;
    _model->reset();
}

QCoro::Task<std::optional<CategoriesFilter>> CategoriesFilterSheet::show(
    QWidget *context, QList<Book> books, std::optional<CategoriesFilter> filter)
{
    auto outcome = std::make_shared<std::optional<CategoriesFilter>>();
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = QStringLiteral("categories_filter_sheet");
    // Captured by value: the copied pointer refers to the same slot, and this coroutine's own
    // reference keeps it alive after the sheet is gone.
    std::function<QWidget *()> builder
        = [books, filter, outcome] { return new CategoriesFilterSheet(books, filter, outcome); };
    co_await showSheetV2(context, std::move(builder), std::move(options));
    co_return *outcome;
}
