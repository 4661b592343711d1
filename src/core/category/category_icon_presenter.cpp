/*
 * Serves the icon library from two sources: refresh asks the server and getAll reads the local
 * table. They meet only in the table, which refresh rewrites after a successful reply without
 * waiting for the write.
 */
#include "core/category/category_icon_presenter.h"

#include "core/async/fire_and_forget.h"
#include "core/network/api/category_api.h"

const QString CategoryIconPresenter::kRefreshKey = QStringLiteral("time_last_refresh_cate_icons");

namespace {

// Takes the icons by value and uses its own dao, so the write needs nothing from the presenter
// that started it.
QCoro::Task<> replaceIcons(std::vector<CategoryIcon> icons)
{
    co_await tableResult(CategoryIconDao().saveAll(std::move(icons), true));
}

} // namespace

CategoryIconPresenter::CategoryIconPresenter(QObject *parent)
    : Presenter(parent)
{
}

QCoro::Task<Result<QList<CategoryIcon>>> CategoryIconPresenter::refresh()
{
    auto request = _requestIcons();
    Result<QList<CategoryIcon>> reply = co_await std::move(request);
    // The reply is returned whether or not this write succeeds, and a getAll issued right
    // afterwards may still see the old rows.
    if (reply)
        fireAndForget(replaceIcons(std::vector<CategoryIcon>(reply.value().begin(), reply.value().end())),
            "category icons");
    co_return reply;
}

QCoro::Task<Result<QList<CategoryIcon>>> CategoryIconPresenter::_requestIcons()
{
    // Opening the create page downloads the library unasked: offline says nothing.
    return backgroundResult([] { return CategoryAPI().iconList(); });
}

QCoro::Task<Result<QList<CategoryIcon>>> CategoryIconPresenter::getAll(std::optional<QString> keyword)
{
    auto read = tableResult(_dao.getAll(std::move(keyword)));
    Result<std::vector<CategoryIcon>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<CategoryIcon>(rows.value().begin(), rows.value().end());
}
