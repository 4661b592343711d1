#pragma once

#include "common/records/category.h"
#include "core/presenter/presenter.h"
#include "database/category_dao.h"

#include <QList>

// Reads and writes a book's category trees in the local table. Signed out,
// the rows belong to the fixed local user.
class BasePresenter : public Presenter {
public:
    explicit BasePresenter(QObject *parent = nullptr);

    // The roots of that book and type, each with its subcategories.
    QCoro::Task<Result<QList<Category>>> loadList(qint64 bookId, int type);
    // With `clearFirst`, the stored categories of the first root's book and
    // this type are replaced, in the same transaction.
    QCoro::Task<Done> saveList(QList<Category> roots, int type, bool clearFirst);

    static const QString kLocalUserId; // "u10001"
    // The user whose rows loadList and saveList read and write.
    static QString localUserId();

protected:
    CategoryDao _dao;
};
