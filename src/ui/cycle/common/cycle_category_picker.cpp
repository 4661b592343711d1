/*
 * Opens a category sheet and turns its callback into an awaited result: a choice is stored in
 * shared state and closes the sheet, and the coroutine returns that state once the sheet's task
 * ends.
 */
#include "ui/cycle/common/cycle_category_picker.h"

#include "generated/l10n/s.h"
#include "ui/category/choose/choose_category_sheet_v2.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"

#include <QPointer>

#include <memory>

QCoro::Task<std::optional<Category>> pickCycleCategory(
    QWidget *context, qint64 bookId, int categoryType, QString routeName)
{
    // Shared by the coroutine and the sheet's callback; it stays empty unless a choice is made.
    auto picked = std::make_shared<std::optional<Category>>();
    std::function<QWidget *()> builder = [bookId, categoryType, picked]() -> QWidget * {
        // The callback is created before the sheet it has to close, so it gets a holder that is
        // filled once the constructor returns.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto *w = new ChooseCategorySheetV2(
            S::choose_category(), bookId, 2, categoryType, [picked, holder](const Category &c) {
                *picked = c;
                if (*holder)
                    closeRouteOf(*holder, true);
            });
        *holder = w;
        return w;
    };
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = std::move(routeName);
    auto shown = showSheetV2(context, std::move(builder), std::move(options));
    co_await std::move(shown);
    co_return *picked;
}
