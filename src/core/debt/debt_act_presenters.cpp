#include "core/debt/debt_act_presenters.h"

#include "core/clock/clock.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"

#include <QPointer>

namespace {
Failure cancelledDebtAct()
{
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}

void putBook(Bill &bill, const Book &book)
{
    bill.bookId = book.bookId;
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

QCoro::Task<Done> SubmitLoanPresenterImpl::submit(
    Book book, Asset record, Json params, std::optional<Asset> about)
{
    QPointer<SubmitLoanPresenterImpl> self = this;
    // The account row needs an icon; debts and loans have none of their own.
    if (!record.icon)
        record.icon = QString();
    const QString uid = SessionContext::instance().loginUserId();
    if (!_accepted) {
        std::optional<Json> extra;
        if (params.is_object() && !params.empty())
            extra = params;
        auto call = serverResult(
            [uid, record, extra] { return AssetAPI().submit(uid, record, extra, std::nullopt); });
        auto reply = co_await std::move(call);
        if (!self)
            co_return cancelledDebtAct();
        if (!reply)
            co_return reply.failure();
        _accepted = reply.value();
    }
    OpenedDebtRequest request;
    request.asset = _accepted->asset;
    if (!request.asset.icon)
        request.asset.icon = QString();
    request.isEdit = record.assetId > 0;
    request.bill = _accepted->bill;
    if (request.bill && book.bookId != -1)
        request.bill->bookName = book.name;
    request.aboutId = about ? about->assetId : -1;
    request.baseCurrency = SessionContext::instance().baseCurrency();
    auto written = co_await tableResult(DebtActStore().saveOpened(std::move(request)));
    if (!self)
        co_return cancelledDebtAct();
    if (!written)
        co_return written.failure();
    const Asset stored = _accepted->asset;
    _accepted.reset();
    if (written.value().bill)
        eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(*written.value().bill));
    if (written.value().namesChanged)
        eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    for (const Asset &a : written.value().accounts)
        eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
    eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(stored));
    eventBus().sendEvent(QStringLiteral("asset.submit"), QVariant::fromValue(stored));
    co_return Done(std::monostate {});
}

DebtActPresenterBase::DebtActPresenterBase(QObject *parent, DebtPush push)
    : Presenter(parent)
    , _push(std::move(push))
{
}

QCoro::Task<Done> DebtActPresenterBase::bookAndPush(DebtActRequest request)
{
    QPointer<DebtActPresenterBase> self = this;
    if (!_stored) {
        auto written = co_await tableResult(DebtActStore().saveAct(std::move(request)));
        if (!self)
            co_return cancelledDebtAct();
        if (!written)
            co_return written.failure();
        _stored = written.value();
    }
    const bool pushed = _push ? co_await _push() : false;
    if (!self)
        co_return cancelledDebtAct();
    if (!pushed)
        co_return Failure { Failure::Kind::Network, -1, QString() };
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    if (_stored->current)
        eventBus().sendEvent(
            QStringLiteral("asset.detail_change_single"), QVariant::fromValue(*_stored->current));
    co_return Done(std::monostate {});
}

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
    bill.updatetime = Bill::editTimeAfter(bill.updatetime);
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
    request.aboutChanges = debtAboutChanges(type, about ? about->assetId : -1, -1, amount, 0, 0);
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}

QCoro::Task<Done> AppendDebtPresenterImpl::saveEditBill(Book book, Bill bill, std::optional<Asset> current,
    std::optional<Asset> about, QString remark, double amount, qint64 time, std::optional<QStringList> images)
{
    const qint64 oldAbout = bill.getDebtAboutAssetId();
    const double oldAmount = bill.money;
    const int type = bill.type;
    DebtActRequest request;
    request.currentId = current ? current->assetId : -1;
    request.type = type;
    request.newAmount = amount;
    request.oldAmount = oldAmount;
    request.aboutChanges
        = debtAboutChanges(type, about ? about->assetId : -1, oldAbout, amount, 0, oldAmount);
    request.bills.push_back(fillBill(std::move(bill), book, current, about, remark, amount, time, images));
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}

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
        const int lixiType = current.stype == Asset::stypeDebt ? Bill::InterestExpense : Bill::InterestIncome;
        // The images belong to the principal bill when there is one.
        const std::optional<QStringList> lixiImages = out.empty() ? images : std::nullopt;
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
    request.newAmount = principal;
    request.aboutChanges = debtAboutChanges(type, about ? about->assetId : -1, -1, principal, interest, 0);
    request.baseCurrency = SessionContext::instance().baseCurrency();
    co_return co_await bookAndPush(std::move(request));
}
