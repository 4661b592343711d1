#pragma once

#include "core/category/base_presenter.h"
#include "core/network/api/category_api.h"

#include <optional>

// A download of a book's categories, split by type.
struct CategoryTypeLists {
    QList<Category> expense;
    QList<Category> income;
    // The income list for a non-zero type, the expense list otherwise.
    const QList<Category> &ofType(int type) const { return type != 0 ? income : expense; }
};

struct SubmitMultipleResult {
    bool saved = false;
    std::optional<Json> repeats; // the reply's "repeats" when it has the key
};

// The server side of a book's categories: download, create, bulk create,
// reorder, delete check, delete, level change and move. The writes outlive
// the page that asked (core/write/write_service.h): each is stored locally
// once the server accepted it, page or not. A failure changes nothing
// locally.
// Downloads that overlap carry a number: only the latest one is stored.
class ManagePresenter : public BasePresenter {
public:
    explicit ManagePresenter(QObject *parent = nullptr);

    // type 0, 1, or -1 for both.
    QCoro::Task<Result<CategoryTypeLists>> refresh(qint64 bookId, int type);
    static bool needRefresh(qint64 bookId, int type);
    // The local roots of the book and type, downloaded first when the table
    // has none (a book made or joined since the last download). Signed out,
    // or when the download fails, the local rows as they are.
    QCoro::Task<Result<QList<Category>>> loadListOrFetch(qint64 bookId, int type);

    // parentId -1 for a root, id -1 for a new category.
    QCoro::Task<Done> submit(
        std::optional<qint64> bookId, qint64 parentId, qint64 id, QString name, QString icon, int type);
    QCoro::Task<Result<SubmitMultipleResult>> submitMultiple(
        std::optional<qint64> bookId, qint64 parentId, QList<CategoryIcon> icons, int type);
    // `roots`: the list holds roots, else the subcategories of one root.
    QCoro::Task<Done> reOrder(QList<Category> categories, int type, bool roots);
    QCoro::Task<Result<CategoryDeleteCheck>> deleteCheck(qint64 id);
    // newId -1 when the category has no bills to take over.
    QCoro::Task<Done> deleteCategory(qint64 id, qint64 newId, std::optional<qint64> bookId);
    QCoro::Task<Result<QList<Category>>> loadSubList(qint64 parentId);
    // parentId > 0 makes the category a subcategory of it, -1 a root.
    QCoro::Task<Done> changeLevel(qint64 id, qint64 parentId);
    QCoro::Task<Done> moveSubCategory(qint64 id, qint64 parentId);

    static constexpr qint64 kRefreshLimitMs = 86400000;

private:
    // Post the requests (not coroutines: the calls' closures stay out of the frames).
    QCoro::Task<Result<QList<Category>>> _requestList(QString uid, qint64 bookId, int type);

    quint64 _downloads = 0;
};
