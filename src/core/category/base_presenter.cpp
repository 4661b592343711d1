#include "core/category/base_presenter.h"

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
    co_return QList<Category>(roots.value().begin(), roots.value().end());
}

QCoro::Task<Done> BasePresenter::saveList(QList<Category> roots, int type, bool clearFirst)
{
    std::vector<Category> rows(roots.begin(), roots.end());
    co_return co_await tableResult(_dao.saveNewList(localUserId(), std::move(rows), type, clearFirst));
}
