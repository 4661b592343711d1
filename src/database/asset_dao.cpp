/*
 * Reads and writes the user's accounts and keeps what depends on them in step: instalment plans,
 * the account name held in bills, and the figures of cards that share a limit. Public calls hand a
 * lambda to the database provider and work there on one connection; the helpers taking a
 * SqlConnection run inside such a lambda, so several reads can be combined in one call. Work that
 * must succeed or fail as a whole sits in a transaction. Credit cards get their plans from a
 * second read after the account row, which not every listing does.
 */
#include "database/asset_dao.h"

#include "common/money/decimal.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/dao_support.h"
#include "database/grace_period_disable_dao.h"
#include "database/installment_dao.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>

const QString AssetDao::kTable = QStringLiteral("user_asset");

namespace {

std::vector<Asset> readAssets(const std::vector<Json> &rows)
{
    return dao_support::readRecords<Asset>(rows, [](const Json &r) { return Asset::fromJson(r); });
}

// Fills the plans of a credit card and leaves other accounts untouched. The list is emptied first,
// so calling it again on the same account does not double the plans.
void attachInstallments(SqlConnection &c, Asset &asset, const QString &userId)
{
    if (asset.type != Asset::typeCredit)
        return;
    asset.installmentList.clear();
    for (Installment &i : InstallmentDao::listByAssetOn(c, userId, asset.assetId))
        asset.installmentList.append(std::move(i));
}

std::vector<Asset> listOrdered(SqlConnection &c, const QStringList &items, const QVariantList &args,
    const std::vector<OrderByCol> &order)
{
    return readAssets(dao_support::listOn(c, AssetDao::kTable, items, args, order));
}

} // namespace

std::optional<Asset> AssetDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Asset>(row, [](const Json &r) { return Asset::fromJson(r); });
}

std::vector<OrderByCol> AssetDao::assetSortCols()
{
    return { { QStringLiteral("type"), true }, { QStringLiteral("sort"), true },
        { QStringLiteral("stype"), true }, { QStringLiteral("createtime"), true } };
}

std::vector<OrderByCol> AssetDao::debtLoanSortCols()
{
    return { { QStringLiteral("sort"), true }, { QStringLiteral("createtime"), false } };
}

// Builds the condition from two parallel lists, so each column added to items needs its value
// added to args at the same point. For user u, status 0 and type credit without debts and loans,
// items are userid, type!, status, type and args are u, typeDebtLoan, 0, typeCredit.
std::vector<Asset> AssetDao::listAllAssetsOn(SqlConnection &c, const QString &userId, int status,
    std::optional<int> type, bool withDebtLoan, int incountFlag)
{
    QStringList items { QStringLiteral("userid") };
    QVariantList args { userId };
    if (!withDebtLoan) {
        // "type!" with the base's "=?" makes type!=?
        items << QStringLiteral("type!");
        args << int(Asset::typeDebtLoan);
        if (status >= 0) {
            items << QStringLiteral("status");
            args << status;
        }
    } else {
        if (status >= 0) {
            items << QStringLiteral("status");
            args << status;
        }
        // The flag is looked at only when debts and loans are included; a negative one adds no
        // condition.
        if (incountFlag >= 0) {
            items << QStringLiteral("incount");
            args << incountFlag;
        }
    }
    if (type) {
        items << QStringLiteral("type");
        args << *type;
    }
    std::vector<Asset> assets = listOrdered(c, items, args, assetSortCols());
    // One further query for each credit card, on the same connection.
    for (Asset &a : assets)
        attachInstallments(c, a, userId);
    return assets;
}

QCoro::Task<std::vector<Asset>> AssetDao::listAllAssets(
    QString userId, int status, std::optional<int> type, bool withDebtLoan, int incountFlag)
{
    return DBProvider::db().run<std::vector<Asset>>([=](SqlConnection &c) {
        return listAllAssetsOn(c, userId, status, type, withDebtLoan, incountFlag);
    });
}

QCoro::Task<std::vector<Asset>> AssetDao::listDebtLoan(QString userId, bool isDebt, bool finished)
{
    return DBProvider::db().run<std::vector<Asset>>([=](SqlConnection &c) {
        return listOrdered(c,
            { QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"),
                QStringLiteral("status") },
            { userId, int(Asset::typeDebtLoan), isDebt ? int(Asset::stypeDebt) : int(Asset::stypeLoan),
                finished ? 1 : 0 },
            debtLoanSortCols());
    });
}

QCoro::Task<std::vector<Asset>> AssetDao::listBySType(QString userId, int stype)
{
    // No order is asked for and no instalment plans are attached here.
    return DBProvider::db().run<std::vector<Asset>>([=](SqlConnection &c) {
        return listOrdered(c, { QStringLiteral("userid"), QStringLiteral("stype") }, { userId, stype }, {});
    });
}

QCoro::Task<std::optional<Asset>> AssetDao::findById(QVariant key)
{
    // An invalid or null key becomes -1, and a text that is not a number converts to 0; both are
    // turned away by the next check.
    const qint64 id = key.isValid() && !key.isNull() ? key.toLongLong() : -1;
    if (id < 1)
        return ready<std::optional<Asset>>(std::nullopt);
    return DBProvider::db().run<std::optional<Asset>>([=](SqlConnection &c) -> std::optional<Asset> {
        auto rows = c.query(kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
        if (rows.empty())
            return std::nullopt;
        std::optional<Asset> asset = read(rows.front());
        // The plans are looked up under the owner named in the row, as the caller gives only an
        // id.
        if (asset)
            attachInstallments(c, *asset, asset->userid);
        return asset;
    });
}

QCoro::Task<std::optional<Asset>> AssetDao::findByIdOfUser(qint64 id, QString userId)
{
    if (id < 1 || userId.isEmpty())
        return ready<std::optional<Asset>>(std::nullopt);
    return DBProvider::db().run<std::optional<Asset>>([=](SqlConnection &c) -> std::optional<Asset> {
        // The owner is part of the condition, so an id belonging to another user finds no row and
        // gives none.
        auto rows = c.query(kTable, QStringLiteral("id = ? AND userid = ?"), { id, userId }, QString(), 1);
        if (rows.empty())
            return std::nullopt;
        std::optional<Asset> asset = read(rows.front());
        if (asset)
            attachInstallments(c, *asset, asset->userid);
        return asset;
    });
}

QCoro::Task<> AssetDao::saveAll(std::vector<Asset> records, bool)
{
    // The caller's flag has no name and is not passed on; a true changes nothing.
    return BaseDao<Asset>::saveAll(std::move(records), false);
}

QCoro::Task<bool> AssetDao::saveSubmitted(std::optional<Asset> asset, bool isEdit)
{
    if (!asset)
        return ready<bool>(false);
    // Row, id and name are taken out here because the lambda captures them by value and may run
    // after this function has returned.
    const Json row = toDbJson(*asset);
    const qint64 id = asset->assetId;
    const QString name = asset->name;
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        // One transaction: the account and its bills' copies of its name
        // never disagree after a failure half-way.
        return c.transaction([&] {
            // Without a positive id there can be no earlier bills to rename, so it is handled as a
            // new account.
            const bool edit = isEdit && id > 0;
            std::optional<QString> stored;
            if (edit) {
                // The old name has to be read before the insert; afterwards the row would already
                // hold the new one.
                const auto rows = c.query(kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
                if (!rows.empty() && rows.front().contains("name") && rows.front()["name"].is_string())
                    stored = fromStd(rows.front()["name"].get<std::string>());
            }
            c.insert(kTable, row, true);
            // False means that the bills were left alone. Stored "Cash" and new "Cash" end here,
            // while "Cash" to "Wallet" goes on to the bills. An edit whose old name could not be
            // read goes on too, and an empty name is never copied into bills.
            if (!edit || name.isEmpty() || (stored && *stored == name))
                return false;
            BillDao::updateAssetActsOn(c, id, name);
            return true;
        });
    });
}

QCoro::Task<bool> AssetDao::savePreviewList(QString userId, std::vector<Asset> accounts, int status)
{
    return DBProvider::db().run<bool>([=](SqlConnection &c) mutable {
        // The try encloses the transaction, so a DbError has already left it when it is caught and
        // turned into false. Other exceptions pass through.
        try {
            c.transaction([&] {
                for (Asset &a : accounts) {
                    if (a.type != Asset::typeCredit)
                        continue;
                    // This must come before the removal below, which may delete the very row that
                    // holds the last payment time.
                    const auto stored
                        = c.query(kTable, QStringLiteral("id = ?"), { a.assetId }, QString(), 1);
                    // A card not yet stored keeps the value it came with.
                    if (stored.empty())
                        continue;
                    // Falls back to -1 when the row has no usable value.
                    const qint64 last = dao_support::rowInt(stored.front(), "lastpaytime", -1);
                    a.lastPayTime = last;
                }
                // A status of -1 matches no row: nothing is deleted then.
                c.remove(kTable, QStringLiteral("userid=? AND status=?"), { userId, status });
                dao_support::saveOn(c, kTable, dao_support::dbRows(accounts));
                // The plans travel inside their accounts and are gathered into one list for their
                // own table; null entries are skipped.
                std::vector<Json> plans;
                for (const Asset &a : accounts) {
                    for (const auto &i : a.installmentList) {
                        if (i)
                            plans.push_back(i->toDbJson());
                    }
                }
                dao_support::saveOn(c, InstallmentDao::kTable, plans);
            });
            return true;
        } catch (const DbError &e) {
            qWarning().noquote() << "账户列表保存失败" << e.what();
            return false;
        }
    });
}

QCoro::Task<> AssetDao::reOrder(std::vector<Asset> accounts)
{
    QVariantList ids;
    for (const Asset &a : accounts)
        ids << a.assetId;
    return DBProvider::db().run<void>([ids](SqlConnection &c) {
        c.transaction([&] {
            // Accounts 12, 5, 8 get sort 0, 1, 2.
            for (int i = 0; i < ids.size(); ++i)
                c.update(kTable, Json { { "sort", i } }, QStringLiteral("id = ?"), { ids[i] });
        });
    });
}

QCoro::Task<std::optional<Asset>> AssetDao::change(qint64 id, std::function<bool(Asset &)> change)
{
    return changeRecord(id, &AssetDao::read, std::move(change));
}

QCoro::Task<int> AssetDao::clearGroupIdForUserGroup(QString userId, QString groupId)
{
    // The accounts stay and only lose their group; both user and group must match.
    return updateFieldsBy(QStringList { QStringLiteral("userid"), QStringLiteral("groupid") },
        { userId, groupId }, Json { { "groupid", nullptr } });
}

QCoro::Task<std::vector<GracePeriodItem>> AssetDao::loadGracePeriodList(GracePeriodRules rules)
{
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<std::vector<GracePeriodItem>>([=](SqlConnection &c) {
        // A row in this table means that the reminder is off for the account with that id.
        QSet<qint64> off;
        for (const Json &row : c.query(GracePeriodDisableDao().getTableName()))
            off.insert(dao_support::rowInt(row, "id", -1));
        std::vector<GracePeriodItem> out;
        // Status 0 and type credit; the last argument has no effect as debts and loans are left
        // out.
        for (Asset &card : listAllAssetsOn(c, userId, 0, int(Asset::typeCredit), false, -1)) {
            // Both a statement day of at least 1 and a payment day are needed to work out a
            // period, so other cards are left out.
            if (!card.creditInfo || card.creditInfo->statedate < 1 || !card.creditInfo->paydate
                || card.creditInfo->paydate->isEmpty())
                continue;
            GracePeriodItem item;
            // A rule that was not handed in gives 0 in place of a call to an empty function.
            item.currentGracePeriod
                = rules.currentGracePeriod ? rules.currentGracePeriod(*card.creditInfo) : 0;
            item.maxGracePeriod = rules.maxGracePeriod ? rules.maxGracePeriod(*card.creditInfo) : 0;
            // Needs card.assetId, so it has to stand before the card is moved into the item.
            item.remindOn = !off.contains(card.assetId);
            item.asset = std::move(card);
            out.push_back(std::move(item));
        }
        // Stable, so cards with equal periods keep the account order they were read in.
        std::stable_sort(out.begin(), out.end(), [](const GracePeriodItem &a, const GracePeriodItem &b) {
            return a.currentGracePeriod > b.currentGracePeriod;
        });
        return out;
    });
}

QCoro::Task<std::optional<std::vector<Asset>>> AssetDao::loadSharedLimitAsset(Asset card)
{
    using Result = std::optional<std::vector<Asset>>;
    if (!card.creditInfo)
        return ready<Result>(std::nullopt);
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<Result>([=](SqlConnection &c) -> Result {
        const std::vector<Asset> cards = listOrdered(c, { QStringLiteral("userid"), QStringLiteral("type") },
            { userId, int(Asset::typeCredit) }, assetSortCols());
        auto shareIdOf = [](const Asset &a) -> std::optional<qint64> {
            return a.creditInfo ? a.creditInfo->shareid : std::nullopt;
        };
        std::optional<Asset> primary;
        std::vector<Asset> members;
        const std::optional<qint64> shareId = card.creditInfo->shareid;
        // The group is known by its primary card's id. A card 12 with shareid 5 looks for group 5;
        // card 5 itself has no shareid and uses its own id, which gives the same group.
        const qint64 groupKey = shareId ? *shareId : card.assetId;
        if (!shareId) {
            primary = card;
        } else {
            // The primary is sought only among this user's credit cards and stays none if it is
            // not there.
            for (const Asset &a : cards) {
                if (a.assetId == *shareId)
                    primary = a;
            }
        }
        for (const Asset &a : cards) {
            // The primary is left out here because it is put in front of the members below;
            // otherwise it could appear twice.
            if (shareIdOf(a) == groupKey && !(primary && a.assetId == primary->assetId))
                members.push_back(a);
        }
        // An empty list means that nobody shares the limit, unlike none, which means no credit
        // information.
        if (members.empty())
            return std::vector<Asset> {};
        std::vector<Asset> list;
        if (primary)
            list.push_back(*primary);
        for (Asset &m : members)
            list.push_back(std::move(m));
        double total = 0;
        for (Asset &a : list) {
            // The plans must be in place before the sum, since the amount includes them.
            attachInstallments(c, a, userId);
            total = Decimal::add(total, a.getMoneyWithInstalment());
        }
        // A separate copy of the first entry, taken after its plans were attached, which the
        // members then hold in common.
        std::shared_ptr<Asset> primaryRef = primary ? std::make_shared<Asset>(list.front()) : nullptr;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].creditInfo)
                list[i].creditInfo = CreditInfo();
            // Entry 0 is the primary itself whenever there is one, so it gets no reference;
            // without a primary no card gets one.
            if (primaryRef && i > 0)
                list[i].creditInfo->shareAsset = primaryRef;
            // Every card carries the total of the group: amounts of 100 and 50 show 150 on both.
            list[i].creditInfo->shareMoney = total;
        }
        if (primaryRef) {
            primaryRef->creditInfo->shareMoney = total;
        }
        return list;
    });
}
