/*
 * Runs the save of a book's display range as a detached coroutine, with a presenter made for that
 * one save.
 */
#include "ui/widget/monthpicker/book_range_save.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/period/book_range_presenter.h"
#include "generated/l10n/s/monthpicker.h"
#include "ui/navigator/navigator.h"

#include <QPointer>

namespace {
QCoro::Task<> runSave(QPointer<BookRangePresenterImpl> presenter, std::optional<BookConfig> config)
{
    if (!presenter)
        co_return;
    Result<BookRangePresenterImpl::Outcome> r = co_await presenter->saveRange(std::move(config));
    // A cancelled save is no failure and stays silent.
    if (!r.ok() && !r.cancelled())
        toast(S::monthpicker_range_save_failed());
    // Tested again after the wait, since the presenter goes with its owner if that is destroyed
    // meanwhile.
    if (presenter)
        presenter->deleteLater();
}
} // namespace

void saveBookRangeInBackground(QWidget *context, std::optional<BookConfig> config)
{
    // The navigator outlives the closing picker and owns the save.
    QObject *owner = Navigator::of(context);
    // Without a navigator the presenter lives no longer than context.
    if (!owner)
        owner = context;
    auto *presenter = new BookRangePresenterImpl(owner);
    fireAndForget(runSave(presenter, std::move(config)), "book range save");
}
