/*
 * Carries debt and loan acts to the local tables and the server, in two opposite orders.
 * SubmitLoanPresenterImpl asks the server first and then stores the reply, both in writeOpened.
 * The append and pay presenters build a DebtActRequest and hand it to bookAndPush, whose writeAct
 * stores it locally, sends the events and then pushes. Both writing coroutines take their inputs
 * by value and touch no presenter, so they can finish after the page is destroyed. What a later
 * attempt needs stays in the presenter: the accepted reply in one case, the stored request in the
 * other.
 */
#include "core/debt/debt_act_presenters.h"

#include "common/time/clock.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/write/write_service.h"

#include <QPointer>

namespace {
// The result for a caller whose presenter was destroyed during the wait. It says nothing about the
// write itself, which may have succeeded.
Failure cancelledDebtAct()
{
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}

void putBook(Bill &bill, const Book &book)
{
    bill.bookId = book.bookId;
    // With an id of -1 the bill keeps whatever book name it already had.
    if (book.bookId != -1)
        bill.bookName = book.name;
}

std::optional<AccountRef> refOf(const std::optional<Asset> &a)
{
    if (!a)
        return std::nullopt;
    return AccountRef::of(*a);
}
} // namespace

DebtPush defaultDebtPush()
{
    return [] { return DataSyncerV2::instance().startPush(); };
}

namespace {
// Everything writeOpened needs, gathered before the first wait so that it never has to read the
// presenter or the session again.
struct OpenedInputs {
    Book book;
    Asset record;
    std::optional<Json> extra;
    qint64 aboutId = -1;
    QString baseCurrency;
};

// What a submit left behind: the server's reply while it is not stored yet.
struct OpenedOutcome {
    Done done = Done(std::monostate {});
    std::optional<SubmitAssetWrapper> pending;
};

// Runs on when the page is gone: once the server opened the account, its
// rows are stored and announced.
QCoro::Task<OpenedOutcome> writeOpened(
    QString uid, OpenedInputs in, std::optional<SubmitAssetWrapper> accepted)
{
    OpenedOutcome out;
    // A reply kept from an earlier attempt skips the request, so only the local write is repeated.
    if (!accepted) {
        const Asset record = in.record;
        const std::optional<Json> extra = in.extra;
        auto call = WriteService::send(
            [uid, record, extra] { return AssetAPI().submit(uid, record, extra, std::nullopt); });
        auto reply = co_await std::move(call);
        if (!reply) {
            // pending stays empty here: the server accepted nothing, so the next attempt has to
            // send the record again.
            out.done = reply.failure();
            co_return out;
        }
        accepted = reply.value();
    }
    OpenedDebtRequest request;
    request.asset = accepted->asset;
    if (!request.asset.icon)
        request.asset.icon = QString();
    // Judged by the id the page sent, not by the one in the reply.
    request.isEdit = in.record.assetId > 0;
    request.bill = accepted->bill;
    // Only the name is filled in; the book id stays as the server returned it.
    if (request.bill && in.book.bookId != -1)
        request.bill->bookName = in.book.name;
    request.aboutId = in.aboutId;
    request.baseCurrency = in.baseCurrency;
    auto save = WriteService::stored("debt", DebtActStore().saveOpened(std::move(request)));
    auto written = co_await std::move(save);
    if (!written) {
        out.done = written.failure();
        // Hands the reply back so that submit can keep it for the next attempt.
        out.pending = accepted;
        co_return out;
    }
    const Asset stored = accepted->asset;
    // The events go out only after the write has succeeded, so listeners that read the tables find
    // the new rows.
    if (written.value().bill)
        eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(*written.value().bill));
    if (written.value().namesChanged)
        eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    for (const Asset &a : written.value().accounts)
        eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
    eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(stored));
    eventBus().sendEvent(QStringLiteral("asset.submit"), QVariant::fromValue(stored));
    co_return out;
}

struct ActOutcome {
    Done done = Done(std::monostate {});
    std::optional<DebtActWritten> written;
    std::optional<DebtActRequest> request; // as stored
};

// Local first: the act (or the correction of the act this page stored
// before) is written, announced, then pushed; all of it runs on when the
// page is gone.
QCoro::Task<ActOutcome> writeAct(DebtActRequest request, std::optional<DebtActRequest> before, DebtPush push)
{
    ActOutcome out;
    // before is the act as last stored by this presenter; without one this is a first save.
    if (before) {
        auto correct = tableResult(DebtActStore().correctAct(std::move(*before), std::move(request)));
        auto corrected = co_await std::move(correct);
        if (!corrected) {
            out.done = corrected.failure();
            co_return out;
        }
        out.written = std::move(corrected.value().first);
        // The request comes back with the stored bills' ids filled in. A further correction needs
        // those ids to find the same rows.
        out.request = std::move(corrected.value().second);
    } else {
        // Copied before the move below, because saveAct returns only what was written and not the
        // request.
        const DebtActRequest asked = request;
        auto save = tableResult(DebtActStore().saveAct(std::move(request)));
        auto saved = co_await std::move(save);
        if (!saved) {
            out.done = saved.failure();
            co_return out;
        }
        out.written = std::move(saved.value());
        out.request = asked;
    }
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    if (out.written->current)
        eventBus().sendEvent(
            QStringLiteral("asset.detail_change_single"), QVariant::fromValue(*out.written->current));
    bool pushed = false;
    // An empty push function leaves pushed false and so ends in the same network failure as a push
    // that did not go through.
    if (push) {
        auto pushing = push();
        pushed = co_await std::move(pushing);
    }
    // written and request stay set beside the failure, which is how bookAndPush learns that the
    // act is stored and must be corrected next time.
    if (!pushed)
        out.done = Failure { Failure::Kind::Network, -1, QString() };
    co_return out;
}
} // namespace

QCoro::Task<Done> SubmitLoanPresenterImpl::submit(
    Book book, Asset record, Json params, std::optional<Asset> about)
{
    // Taken before the wait: once the presenter is destroyed this pointer turns null, and no
    // member may be used after that.
    QPointer<SubmitLoanPresenterImpl> self = this;
    // The account row needs an icon; debts and loans have none of their own.
    if (!record.icon)
        record.icon = QString();
    OpenedInputs in;
    in.book = std::move(book);
    in.record = std::move(record);
    // Anything but a non-empty object is sent as no extra at all.
    if (params.is_object() && !params.empty())
        in.extra = params;
    in.aboutId = about ? about->assetId : -1;
    in.baseCurrency = SessionContext::instance().baseCurrency();
    auto write = writeOpened(SessionContext::instance().loginUserId(), std::move(in), _accepted);
    OpenedOutcome outcome = co_await std::move(write);
    if (!self)
        co_return cancelledDebtAct();
    // Holds the reply after a failed local write and becomes empty after a success, so a later
    // submit starts with a new request.
    _accepted = std::move(outcome.pending);
    co_return outcome.done;
}

DebtActPresenterBase::DebtActPresenterBase(QObject *parent, DebtPush push)
    : Presenter(parent)
    , _push(std::move(push))
{
}

QCoro::Task<Done> DebtActPresenterBase::bookAndPush(DebtActRequest request)
{
    QPointer<DebtActPresenterBase> self = this;
    // A save after a failed push corrects the act stored then, instead of
    // storing a second one or dropping the change.
    auto write = writeAct(std::move(request), _storedRequest, _push);
    ActOutcome outcome = co_await std::move(write);
    if (!self)
        co_return cancelledDebtAct();
    // When the local write failed, both fields keep their earlier values, so an act stored before
    // is still the one that the next save corrects.
    if (outcome.written) {
        _stored = std::move(outcome.written);
        _storedRequest = std::move(outcome.request);
    }
    co_return outcome.done;
}

// Shared by new and edited bills. It does not set the debt account itself: saveAppendBill does so
// beforehand, and an edited bill is expected to carry it already.
Bill AppendDebtPresenterImpl::fillBill(Bill bill, const Book &book, const std::optional<Asset> &current,
    const std::optional<Asset> &about, const QString &remark, double amount, qint64 time,
    const std::optional<QStringList> &images)
{
    bill.setDebtAboutAsset(refOf(about));
    AssetDataHelper::handleDebtBillDesc(bill, current ? &*current : nullptr, about ? &*about : nullptr);
    putBook(bill, book);
    bill.time = time;
    bill.remark = remark;
    bill.status = Bill::StatusChanged;
    bill.money = amount;
    // The new edit time is derived from the bill's previous one, so the old value must still be in
    // place here.
    bill.updatetime = Bill::editTimeAfter(bill.updatetime);
    // An empty list is stored as no images.
    bill.images = images && !images->isEmpty() ? images : std::nullopt;
    return bill;
}

QCoro::Task<Done> AppendDebtPresenterImpl::saveAppendBill(Book book, std::optional<Asset> current,
    std::optional<Asset> about, int type, QString remark, double amount, qint64 time,
    std::optional<QStringList> images)
{
    Bill bill
        = Bill::newInstance(SessionContext::instance().loginUserId(), type, remark, time, amount, images);
    bill.setDebtCurrentAsset(refOf(current));
    DebtActRequest request;
    request.bills.push_back(fillBill(std::move(bill), book, current, about, remark, amount, time, images));
    request.currentId = current ? current->assetId : -1;
    request.type = type;
    request.newAmount = amount;
    // A new act has no old account and no old amount, so there is nothing to take back.
    request.aboutChanges = debtAboutChanges(type, about ? about->assetId : -1, -1, amount, 0, 0);
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}

QCoro::Task<Done> AppendDebtPresenterImpl::saveEditBill(Book book, Bill bill, std::optional<Asset> current,
    std::optional<Asset> about, QString remark, double amount, qint64 time, std::optional<QStringList> images)
{
    // The old account, amount and type are read first, because fillBill overwrites the account and
    // the money and the bill is moved into it.
    const qint64 oldAbout = bill.getDebtAboutAssetId();
    const double oldAmount = bill.money;
    const int type = bill.type;
    DebtActRequest request;
    request.currentId = current ? current->assetId : -1;
    request.type = type;
    request.newAmount = amount;
    request.oldAmount = oldAmount;
    // Raising a borrowing from 100 to 150 on the same account gives it +50. Moving it to another
    // account as well gives that one +150 and the old one -100.
    request.aboutChanges
        = debtAboutChanges(type, about ? about->assetId : -1, oldAbout, amount, 0, oldAmount);
    request.bills.push_back(fillBill(std::move(bill), book, current, about, remark, amount, time, images));
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}

// Returns the principal bill before the interest bill, and no bills when both amounts are 0 or
// less. The order matters, since correctActOn matches new bills to stored ones by position.
std::vector<Bill> PayDebtPresenterImpl::buildPayBills(const Book &book, const Asset &current,
    const std::optional<Asset> &about, int type, const QString &remark, double principal, double interest,
    qint64 time, const std::optional<QStringList> &images)
{
    const QString uid = SessionContext::instance().loginUserId();
    std::vector<Bill> out;
    if (principal > 0) {
        Bill bill = Bill::newInstance(uid, type, remark, time, principal, images);
        putBook(bill, book);
        bill.setDebtCurrentAsset(AccountRef::of(current));
        bill.setDebtAboutAsset(refOf(about));
        AssetDataHelper::handleDebtBillDesc(bill, &current, about ? &*about : nullptr);
        out.push_back(std::move(bill));
    }
    if (interest > 0) {
        // Interest on a debt is money paid out; on any other account type it counts as income.
        const int lixiType = current.stype == Asset::stypeDebt ? Bill::InterestExpense : Bill::InterestIncome;
        // The images belong to the principal bill when there is one.
        const std::optional<QStringList> lixiImages = out.empty() ? images : std::nullopt;
        // One unit later than the principal bill, so the two never share the same time.
        Bill bill = Bill::newInstance(uid, lixiType, remark, time + 1, interest, lixiImages);
        putBook(bill, book);
        bill.setDebtCurrentAsset(AccountRef::of(current));
        bill.setDebtAboutAsset(refOf(about));
        AssetDataHelper::handleDebtBillDesc(bill, &current, about ? &*about : nullptr);
        out.push_back(std::move(bill));
    }
    return out;
}

QCoro::Task<Done> PayDebtPresenterImpl::savePayBill(Book book, Asset current, std::optional<Asset> about,
    int type, QString remark, double principal, double interest, qint64 time,
    std::optional<QStringList> images)
{
    DebtActRequest request;
    request.bills = buildPayBills(book, current, about, type, remark, principal, interest, time, images);
    // Interest alone leaves the debt or loan as it is (an amount of 0).
    request.currentId = current.assetId;
    request.type = type;
    // Only the principal changes the debt account, while the chosen account bears both parts.
    // Repaying 100 with 5 interest passes 100 here and takes 105 from the chosen account.
    request.newAmount = principal;
    request.aboutChanges = debtAboutChanges(type, about ? about->assetId : -1, -1, principal, interest, 0);
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}
