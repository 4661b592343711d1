#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "common/records/bill.h"
#include "core/debt/debt_act_store.h"
#include "core/network/parser/result_parsers.h"
#include "core/presenter/presenter.h"

#include <QStringList>

#include <functional>
#include <optional>

// Asks the synchroniser for a push; true when it went through.
using DebtPush = std::function<QCoro::Task<bool>()>;
DebtPush defaultDebtPush();

// Opening a debt or loan, or renaming and redating one: the server stores
// the account and makes the act's bill; the rows it returns are written in
// one transaction. A reply the server accepted is kept until it is stored,
// so trying again after a failed local write never opens a second account.
class SubmitLoanPresenterImpl : public Presenter {
public:
    using Presenter::Presenter;

    QCoro::Task<Done> submit(Book book, Asset record, Json params, std::optional<Asset> about);
    bool holdsAcceptedReply() const { return _accepted.has_value(); }

private:
    std::optional<SubmitAssetWrapper> _accepted;
};

// Adding to a debt or loan and repaying one are local first: bills and
// balances are written in one transaction and announced, then a push is
// asked for. An act once stored is not stored again: after a failed push a
// further save corrects the stored act (its bills keep their ids, its
// balance changes are taken back and the new ones applied) and pushes again.
class DebtActPresenterBase : public Presenter {
public:
    explicit DebtActPresenterBase(QObject *parent = nullptr, DebtPush push = defaultDebtPush());

    bool actStored() const { return _stored.has_value(); }
    const std::optional<DebtActWritten> &stored() const { return _stored; }

protected:
    // Writes the act, or corrects the one stored before, announces it, then
    // pushes; a failed push is the result, with the act stored.
    QCoro::Task<Done> bookAndPush(DebtActRequest request);

private:
    DebtPush _push;
    std::optional<DebtActWritten> _stored;
    std::optional<DebtActRequest> _storedRequest;
};

class AppendDebtPresenterImpl : public DebtActPresenterBase {
public:
    using DebtActPresenterBase::DebtActPresenterBase;

    QCoro::Task<Done> saveAppendBill(Book book, std::optional<Asset> current, std::optional<Asset> about,
        int type, QString remark, double amount, qint64 time, std::optional<QStringList> images);
    QCoro::Task<Done> saveEditBill(Book book, Bill bill, std::optional<Asset> current,
        std::optional<Asset> about, QString remark, double amount, qint64 time,
        std::optional<QStringList> images);

    // The bill as it goes to the table (tests read it).
    static Bill fillBill(Bill bill, const Book &book, const std::optional<Asset> &current,
        const std::optional<Asset> &about, const QString &remark, double amount, qint64 time,
        const std::optional<QStringList> &images);
};

class PayDebtPresenterImpl : public DebtActPresenterBase {
public:
    using DebtActPresenterBase::DebtActPresenterBase;

    QCoro::Task<Done> savePayBill(Book book, Asset current, std::optional<Asset> about, int type,
        QString remark, double principal, double interest, qint64 time, std::optional<QStringList> images);

    // The principal bill (none without principal) and the interest bill
    // (none without interest), as they are written.
    static std::vector<Bill> buildPayBills(const Book &book, const Asset &current,
        const std::optional<Asset> &about, int type, const QString &remark, double principal, double interest,
        qint64 time, const std::optional<QStringList> &images);
};
