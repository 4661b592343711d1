/*
 * Runs the screens' local reads: each function builds a table object, hands its task to
 * tableResult() and awaits the Result that comes back. The table object and the by-value
 * parameters live in the coroutine frame, so they last until the read has answered. Reads bound to
 * a user take the id from userId() while the query is built, before the function suspends, so a
 * change of session during the await does not alter which user was asked for. Only
 * accountForDetails() and book() work on the answer; the others return it as it came.
 */
#include "core/records/local_records.h"

#include "asset/asset_list_presenter.h"
#include "asset/asset_stat.h"

#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "database/card_dao.h"
#include "database/category_dao.h"
#include "database/currency_dao.h"
#include "database/image_upload_trace_dao.h"
#include "database/installment_dao.h"
#include "database/user_budget_dao.h"

#include <QVariant>

namespace {
QString userId()
{
    return SessionContext::instance().loginUserId();
}
} // namespace

namespace LocalRecords {

// Passes the id alone, without the signed-in user, which is why accountForDetails() can fall back
// on it for an account outside that user's list.
QCoro::Task<Result<std::optional<Asset>>> account(qint64 id)
{
    AssetDao dao;
    auto read = tableResult(dao.findById(QVariant(id)));
    co_return co_await std::move(read);
}

// Loads the whole account list rather than one row, because the shared-limit figures of a card
// depend on the other cards. The wanted account and the cards are held by shared pointer, so a
// card is one object in both `found` and `cards`.
QCoro::Task<Result<std::optional<Asset>>> accountForDetails(qint64 id)
{
    AssetDao dao;
    auto read = tableResult(dao.listAllAssets(userId(), -1, std::nullopt, true));
    const Result<std::vector<Asset>> all = co_await std::move(read);
    if (!all)
        co_return all.failure();
    std::shared_ptr<Asset> found;
    std::vector<std::shared_ptr<Asset>> cards;
    for (const Asset &a : all.value()) {
        auto held = std::make_shared<Asset>(a);
        if (held->assetId == id)
            found = held;
        if (held->type == Asset::typeCredit) {
            if (held->creditInfo) {
                // Drops the stored share figures from the working copy, so that what is returned
                // comes from the calculation below and not from an earlier one.
                held->creditInfo->shareAsset.reset();
                held->creditInfo->shareMoney.reset();
            }
            cards.push_back(held);
        }
    }
    if (!found) {
        // Not one of the signed-in user's listed accounts: the plain row.
        co_return co_await account(id);
    }
    if (found->type == Asset::typeCredit) {
        auto rates = tableResult(AssetListPresenter::loadRates(all.value()));
        // Missing rates do not fail the read: the calculation then gets a null price map and the
        // account is still returned.
        const Result<std::shared_ptr<const CurrencyPriceMap>> prices = co_await std::move(rates);
        // `found` is itself an element of `cards`, so figures written to the list's objects show
        // up in the copy returned below.
        AssetStat::processSharedLimit(cards, prices ? prices.value().get() : nullptr);
    }
    // The optional is spelled out because a bare Asset would need two user-defined conversions, to
    // the optional and then to Result.
    co_return std::optional<Asset>(*found);
}

QCoro::Task<Result<std::vector<Asset>>> accountsOfType(int type)
{
    AssetDao dao;
    auto read = tableResult(dao.listAllAssets(userId(), -1, type));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<std::vector<Asset>>>> sharedLimitAccounts(Asset card)
{
    AssetDao dao;
    auto read = tableResult(dao.loadSharedLimitAsset(std::move(card)));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<AssetGroup>>> accountGroups()
{
    AssetGroupDao dao;
    auto read = tableResult(dao.listAllGroups(userId()));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<AssetTypeWrapper>>> accountTypes()
{
    AssetTypeDao dao;
    auto read = tableResult(dao.listAll());
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<Bank>>> banksWithIcon(QString icon)
{
    BankDao dao;
    // Column names and values pair up by position: the first value belongs to the first name.
    auto read = tableResult(dao.listAll(QStringList { QStringLiteral("icon") }, QVariantList { icon }));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<Installment>>> installmentsOf(qint64 accountId)
{
    InstallmentDao dao;
    auto read = tableResult(dao.listByAsset(userId(), accountId));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<Bill>>> bill(qint64 id, bool withCategory, bool withTags)
{
    BillDao dao;
    auto read = tableResult(dao.findById(id, withCategory, withTags));
    co_return co_await std::move(read);
}

QCoro::Task<Result<QList<Bill>>> billsOfAccount(qint64 accountId)
{
    BillDao dao;
    auto read = tableResult(dao.listByAsset(userId(), accountId, 0, -1));
    co_return co_await std::move(read);
}

// A count of 0 is still a success, so the Result tests true; read value() to learn whether bills
// are waiting.
QCoro::Task<Result<int>> unsyncedBillCount()
{
    BillDao dao;
    auto read = tableResult(dao.getUnSyncCount(userId()));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<Book>>> book(qint64 id)
{
    BookDao dao;
    auto read = tableResult(dao.findByUserAndId(id, userId()));
    // Three cases follow: a failure stays a failure, a found row wins even for id -1, and an empty
    // success becomes the default book for -1 only. Id 7 without a row stays none.
    Result<std::optional<Book>> found = co_await std::move(read);
    // Until a server answered its record, the default book is no row.
    if (found && !found.value() && id == -1)
        co_return std::optional(Book::newDefaultBook());
    co_return found;
}

QCoro::Task<Result<std::vector<BookMember>>> membersOf(Book book)
{
    BookMemberDao dao;
    auto read = tableResult(dao.listMembersForBook(std::move(book)));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<Category>>> category(qint64 id)
{
    CategoryDao dao;
    auto read = tableResult(dao.findById(QVariant(id)));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<Category>>> defaultCategory(qint64 bookId, int type)
{
    CategoryDao dao;
    auto read = tableResult(dao.findDefaultCategory(userId(), bookId, type));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<Currency>>> currency(QString symbol)
{
    CurrencyDao dao;
    auto read = tableResult(dao.findById(std::move(symbol)));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<Card>>> cardsInOrder()
{
    CardDao::ListOptions options;
    // The creation time decides only between cards of equal `sort`: cards with (sort, createtime)
    // of (1, 100), (1, 200), (2, 300) come out as 200, 100, 300.
    options.orderCols = std::vector<OrderByCol> { { QStringLiteral("sort"), true },
        { QStringLiteral("createtime"), false } };
    CardDao dao;
    auto read = tableResult(
        dao.listAll(QStringList { QStringLiteral("userid") }, QVariantList { userId() }, options));
    co_return co_await std::move(read);
}

QCoro::Task<Result<UserBudget>> categoryBudgetStat(DateFilter period, UserBudget budget)
{
    UserBudgetDao dao;
    auto read = tableResult(dao.loadCateBudgetStat(userId(), std::move(period), std::move(budget)));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::optional<ImageUploadTrace>>> imageUploadTrace(QString id)
{
    ImageUploadTraceDao dao;
    auto read = tableResult(dao.findById(std::move(id)));
    co_return co_await std::move(read);
}

} // namespace LocalRecords
