/*
 * Fills a debt or loan list from the local table first, and from the server when those rows are
 * missing, expired or bypassed by a forced load. loadList chooses between the two, _loadFromAPI
 * fetches and stores, and both pass their rows to _show, which waits for the currency rates before
 * calling updateList. The presenter can be destroyed during a wait, so each coroutine holds a
 * QPointer to it and checks that before using members again.
 */
#include "core/debt/debt_loan_home_presenter.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <cmath>

double DebtLoanSummary::ratio() const
{
    if (total == 0)
        return 0;
    // With a total of 1000 and 250 left this gives 0.75. With 1200 left the quotient would be
    // -0.2, which the clamp raises to 0.
    return std::clamp((total - left) / total, 0.0, 1.0);
}

DebtLoanSummary DebtLoanSummary::of(const AssetStat &stat, bool isDebt)
{
    DebtLoanSummary s;
    s.left = std::abs(isDebt ? stat.getDebtMoney() : stat.getLoanMoney());
    s.total = std::abs(isDebt ? stat.getDebtPrincipal() : stat.getLoanPrincipal());
    s.count = int(stat.assetList.size());
    return s;
}

QString DebtLoanHomePresenterImpl::refreshKey(int stype, int status)
{
    return QStringLiteral("last_refresh_debtloan_home_%1_%2").arg(stype).arg(status);
}

QCoro::Task<> DebtLoanHomePresenterImpl::loadList(bool force)
{
    QPointer<DebtLoanHomePresenterImpl> self = this;
    if (!force) {
        const QString userId = SessionContext::instance().loginUserId();
        auto rows = co_await tableResult(
            AssetDao().listDebtLoan(userId, _stype == Asset::stypeDebt, _status == Asset::statusFinished));
        if (!self)
            co_return;
        // A failed read counts as having no rows, and so does an empty list. Either one leads to a
        // server request even if the last refresh is recent.
        const bool have = rows && !rows.value().empty();
        if (rows) {
            co_await _show(rows.value());
            if (!self)
                co_return;
        }
        if (have && !isExpired(refreshKey(_stype, _status), kRefreshMs))
            co_return;
    }
    qCDebug(lcDovane).noquote()
        << QStringLiteral("开始刷新债务列表 assetSType=%1 status=%2").arg(_stype).arg(_status);
    co_await _loadFromAPI();
}

QCoro::Task<> DebtLoanHomePresenterImpl::_loadFromAPI()
{
    QPointer<DebtLoanHomePresenterImpl> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const int stype = _stype;
    const int status = _status;
    auto call = serverResult([userId, stype, status] { return AssetAPI().listLoan(userId, stype, status); });
    auto reply = co_await std::move(call);
    // On a failed reply the rows already shown stay, and no refresh time is recorded, so the next
    // load asks the server again.
    if (!self || !reply)
        co_return;
    std::vector<Asset> accounts(reply.value().assets.begin(), reply.value().assets.end());
    // The local copy of this list is replaced; the rows are shown meanwhile.
    const QString key = refreshKey(stype, status);
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda at its first wait.
    fireAndForget(
        [](QString uid, int st, int stat, std::vector<Asset> list, QString expireKey) -> QCoro::Task<> {
            QStringList cols { QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"),
                QStringLiteral("status") };
            QVariantList args { uid, int(Asset::typeDebtLoan), st, stat };
            // Deleting first removes accounts the server no longer lists under this subtype and
            // status.
            co_await AssetDao().deleteAll(cols, args);
            co_await AssetDao().saveAll(std::move(list));
            recordExpire(expireKey);
        }(userId, stype, status, accounts, key),
        "debt list save");
    co_await _show(std::move(accounts));
}

QCoro::Task<> DebtLoanHomePresenterImpl::_show(std::vector<Asset> accounts)
{
    QPointer<DebtLoanHomePresenterImpl> self = this;
    CurrencyPriceMap rates = co_await CurrencyConvertor::loadCurrencyMap(accounts);
    if (!self || !updateList)
        co_return;
    updateList(std::move(accounts), std::make_shared<const CurrencyPriceMap>(std::move(rates)));
}
