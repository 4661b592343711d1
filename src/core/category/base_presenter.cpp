/*
 * Reads and writes category trees for whichever user owns the local rows at the moment of the
 * call. A signed-out read of the default book that finds nothing seeds the shipped catalogue and
 * then reads again, so the caller gets rows with their stored ids. Table failures come back as a
 * Result.
 */
#include "core/category/base_presenter.h"

#include "core/category/default_category_seed.h"
#include "core/l10n/language_manager.h"
#include "core/session/session_context.h"

const QString BasePresenter::kLocalUserId = QStringLiteral("u10001");

BasePresenter::BasePresenter(QObject *parent)
    : Presenter(parent)
{
}

QString BasePresenter::localUserId()
{
    const SessionContext &session = SessionContext::instance();
    return session.signedIn() ? session.loginUserId() : kLocalUserId;
}

QCoro::Task<Result<QList<Category>>> BasePresenter::loadList(qint64 bookId, int type)
{
    auto read = tableResult(_dao.getListByType(localUserId(), bookId, type));
    Result<std::vector<Category>> roots = co_await std::move(read);
    if (!roots)
        co_return roots.failure();
    // Signed out, the default book would otherwise start with nothing to pick.
    if (roots.value().empty() && bookId == -1 && !SessionContext::instance().signedIn()) {
        // ensure writes only while the book is still empty. When it answers false or fails, there
        // is no second read and the empty list is returned as a success, so a failed seed is not
        // reported here.
        const Result<bool> seeded = co_await DefaultCategorySeed::ensure(
            kLocalUserId, LanguageManager::getCurrentLocaleNoneNull().toString());
        if (seeded && seeded.value()) {
            auto again = tableResult(_dao.getListByType(kLocalUserId, bookId, type));
            roots = co_await std::move(again);
            if (!roots)
                co_return roots.failure();
        }
    }
    co_return QList<Category>(roots.value().begin(), roots.value().end());
}

QCoro::Task<Done> BasePresenter::saveList(QList<Category> roots, int type, bool clearFirst)
{
    std::vector<Category> rows(roots.begin(), roots.end());
    co_return co_await tableResult(_dao.saveNewList(localUserId(), std::move(rows), type, clearFirst));
}
