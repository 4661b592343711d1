/*
 * Turns a user's accounts into the rows of a list and into totals per currency. setAssetList
 * drives it: it clears the old result, lets customGroupPass add the custom groups and typePass the
 * remaining accounts by type, then works out shared card limits, adds loans to the total and picks
 * the header for the card summary. Both passes append to itemList and assetList and feed the same
 * sets through countAccount. The money getters convert these sets with priceMap only when called.
 * Fold states live in the rows and in KV, and toggleGroupVisible changes both.
 */
#include "asset/asset_stat.h"

#include "bean/asset_type.h"
#include "common/money/decimal.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"

#include <QHash>
#include <QSet>

#include <algorithm>

void AssetCurrencySet::record(const QString &currency, double amount)
{
    auto it = moneyMap.find(currency);
    if (it == moneyMap.end())
        moneyMap.insert(currency, amount);
    else
        it.value() = Decimal::add(amount, it.value());
}

double AssetCurrencySet::getMoneyInBase(const CurrencyPriceMap *rates) const
{
    CurrencyMoneyMap money;
    money.reserve(moneyMap.size());
    for (auto it = moneyMap.cbegin(); it != moneyMap.cend(); ++it)
        money.emplace_back(it.key(), it.value());
    return CurrencyConvertor::convertMoneyToBase(rates, money);
}

QString AssetItem::getName() const
{
    if (asset)
        return asset->name;
    if (group)
        return group->name;
    if (type)
        return AssetType::getTypeName(*type);
    return {};
}

QString AssetStat::typeVisibleKey(int type)
{
    return QStringLiteral("asset_visible_type_") + QString::number(type);
}

QString AssetStat::groupVisibleKey(const QString &groupId)
{
    return QStringLiteral("asset_custom_group_visible_") + groupId;
}

QString AssetStat::baseCurrency() const
{
    return SessionContext::instance().baseCurrency();
}

QString AssetStat::currencyOf(const Asset &asset) const
{
    // A null and an empty code both fall back to the base currency, so such accounts share one
    // entry with those that name it.
    const QString code = asset.currency.value_or(QString());
    return code.isEmpty() ? baseCurrency() : code;
}

void AssetStat::setAssetList(
    const std::vector<Asset> &assets, int status, bool withDebtLoan, bool withTypeHeader, Options options)
{
    std::vector<std::shared_ptr<Asset>> shared;
    shared.reserve(assets.size());
    for (const Asset &a : assets)
        shared.push_back(std::make_shared<Asset>(a));
    setAssetList(std::move(shared), status, withDebtLoan, withTypeHeader, std::move(options));
}

void AssetStat::setAssetList(std::vector<std::shared_ptr<Asset>> assets, int status, bool withDebtLoan,
    bool withTypeHeader, Options options)
{
    // Type folds are taken from the old rows before itemList is cleared, so a rebuild keeps them.
    // hadPrevious tells typePass whether there was an earlier list; without one it reads KV
    // instead.
    QMap<int, bool> previousFolds;
    const bool hadPrevious = !itemList.empty();
    for (const AssetItem &item : itemList)
        if (item.isTypeHeader())
            previousFolds.insert(*item.type, item.visible);

    customGroups = std::move(options.customGroups);

    assetList.clear();
    itemList.clear();
    totalSet = AssetCurrencySet();
    creditSet = AssetCurrencySet();
    installMoney = 0;
    debtSet = {};
    loanSet = {};
    debtPrincipalSet = {};
    loanPrincipalSet = {};
    groupSets.clear();

    if (assets.empty())
        return;
    priceMap = options.priceMap;

    std::vector<std::shared_ptr<Asset>> cards;
    for (const auto &a : assets) {
        // Records may come back from an earlier call with this flag set, and the passes only set
        // it, so it is cleared first.
        a->isLastInGroup = false;
        if (a->type == Asset::typeCredit) {
            // Run-time fields of an earlier build would otherwise linger.
            if (a->creditInfo) {
                a->creditInfo->shareAsset.reset();
                a->creditInfo->shareMoney.reset();
            }
            cards.push_back(a);
        }
    }

    customGroupPass(assets, status);

    QSet<QString> knownGroups;
    for (const AssetGroup &g : customGroups)
        knownGroups.insert(g.id);
    std::vector<std::shared_ptr<Asset>> ungrouped;
    for (const auto &a : assets) {
        // A group deleted on another device leaves its id behind: such an
        // account is still the user's and still counts.
        const QString gid = a->groupId.value_or(QString());
        if (gid.isEmpty() || !knownGroups.contains(gid))
            ungrouped.push_back(a);
    }
    typePass(std::move(ungrouped), status, withDebtLoan, withTypeHeader, previousFolds, hadPrevious, options);

    // Takes cards of any status, not just the listed ones, so a card filtered out of the rows
    // still counts toward a shared limit. The rows point at these same records and see the result.
    processSharedLimit(cards, priceMap.get());

    // countAccount keeps loans out of totalSet, so they are added once here, after both passes:
    // 100 in ordinary accounts and a loan of 50 in the same currency give 150.
    for (auto it = loanSet.moneyMap.cbegin(); it != loanSet.moneyMap.cend(); ++it)
        totalSet->record(it.key(), it.value());

    chooseCreditSummaryHeader();
}

void AssetStat::countAccount(const Asset &a, AssetCurrencySet &headerSet, bool countOtherTypes)
{
    const QString code = currencyOf(a);
    if (a.type == Asset::typeCredit) {
        installMoney += a.getInstallMoney();
        // The sign picks the side: a card at -300 after instalments goes to creditSet, one at 0 or
        // 20 to totalSet. The header's sum takes either.
        const double m = a.getMoneyWithInstalment();
        if (m >= 0)
            totalSet->record(code, m);
        else
            creditSet->record(code, m);
        headerSet.record(code, m);
        return;
    }
    if (a.type == Asset::typeDebtLoan) {
        if (a.isFinished())
            return;
        const double principal = a.loanInfo ? a.loanInfo->money.value_or(0) : 0;
        if (a.stype == Asset::stypeDebt) {
            // The cap keeps out a balance of the opposite sign: a debt standing at 20 records 0
            // here, while the header's sum below takes the 20.
            debtSet.record(code, std::min(a.money, 0.0));
            debtPrincipalSet.record(code, principal);
        } else if (a.stype == Asset::stypeLoan) {
            loanSet.record(code, std::max(a.money, 0.0));
            loanPrincipalSet.record(code, principal);
        }
        headerSet.record(code, a.money);
        return;
    }
    if (!countOtherTypes && !a.isCommon())
        return;
    totalSet->record(code, a.money);
    headerSet.record(code, a.money);
}

void AssetStat::customGroupPass(const std::vector<std::shared_ptr<Asset>> &assets, int status)
{
    groupSets.clear();
    groupCollapsed.clear();
    for (const AssetGroup &group : customGroups) {
        const bool unfolded = KV::getUserBool(groupVisibleKey(group.id), true);
        groupCollapsed.insert(group.id, !unfolded);

        std::vector<std::shared_ptr<Asset>> members;
        AssetCurrencySet set;
        for (const auto &a : assets) {
            // An account outside the wanted status is neither listed nor counted. The incount test
            // below decides counting alone, so an account failing it still gets a row.
            if (a->groupId.value_or(QString()) != group.id || !statusMatches(status, *a))
                continue;
            members.push_back(a);
            if (a->incount == 1)
                countAccount(*a, set, true);
        }
        // A group without a matching account gets no header and no groupSets entry, though its
        // fold state is already in groupCollapsed.
        if (members.empty())
            continue;
        // Lower `sort` comes first and a tie goes to the later createtime: sort 1 at time 200,
        // then sort 1 at 100, then sort 2 at 300.
        std::stable_sort(members.begin(), members.end(), [](const auto &x, const auto &y) {
            if (x->sort != y->sort)
                return x->sort < y->sort;
            return x->createtime > y->createtime;
        });

        AssetItem header;
        header.group = group;
        header.visible = unfolded;
        header.currencySet = set;
        itemList.push_back(header);
        for (const auto &a : members) {
            AssetItem row;
            row.asset = a;
            row.visible = unfolded;
            itemList.push_back(row);
            assetList.push_back(a);
        }
        members.back()->isLastInGroup = true;
        groupSets.insert(group.id, set);
    }
}

void AssetStat::typePass(std::vector<std::shared_ptr<Asset>> accounts, int status, bool withDebtLoan,
    bool withTypeHeader, const QMap<int, bool> &previousFolds, bool hadPrevious, const Options &options)
{
    if (accounts.empty())
        return;
    // A header opens at each change of type, so accounts must be adjacent by type to share one.
    // With type headers on, a sortCallback that yields types 1, 2, 1 gives type 1 two headers.
    if (options.sortCallback) {
        std::stable_sort(accounts.begin(), accounts.end(),
            [&](const auto &x, const auto &y) { return options.sortCallback(*x, *y); });
    } else if (options.sortByType) {
        std::stable_sort(accounts.begin(), accounts.end(),
            [](const auto &x, const auto &y) { return Asset::sortAssetByType(*x, *y) < 0; });
    }

    std::shared_ptr<Asset> previous;
    // An index rather than a pointer, because push_back may move the elements of itemList.
    std::optional<size_t> openHeader;
    AssetCurrencySet running;
    bool v = true;
    for (const auto &a : accounts) {
        if (!statusMatches(status, *a))
            continue;
        if (!previous || previous->type != a->type) {
            // After an earlier list KV is not asked: a type that had no header there starts
            // unfolded.
            if (hadPrevious)
                v = previousFolds.value(a->type, true);
            else
                v = KV::getUserBool(typeVisibleKey(a->type), true);
            if (withTypeHeader) {
                // A header is pushed before its accounts are counted, so its sum is filled in when
                // the next type begins, or after the loop for the last one.
                if (openHeader)
                    itemList[*openHeader].currencySet = running;
                running = {};
                openHeader.reset();
                // Debts and loans that are not to be listed open no header and their running sum
                // is dropped, but countAccount still adds them to debtSet and loanSet.
                if (a->type != Asset::typeDebtLoan || withDebtLoan) {
                    AssetItem header;
                    header.type = a->type;
                    // The debt and loan header never folds: its rows are
                    // listed on their own page.
                    header.visible = a->type == Asset::typeDebtLoan ? true : v;
                    itemList.push_back(header);
                    openHeader = itemList.size() - 1;
                }
            }
            if (previous)
                previous->isLastInGroup = true;
        }
        previous = a;

        AssetItem row;
        row.asset = a;
        switch (a->type) {
        case Asset::typeCredit:
            if (a->incount == 1)
                countAccount(*a, running, false);
            row.visible = v;
            itemList.push_back(row);
            assetList.push_back(a);
            break;
        case Asset::typeDebtLoan:
            if (withDebtLoan) {
                row.visible = true;
                itemList.push_back(row);
                assetList.push_back(a);
            }
            if (a->incount == 1)
                countAccount(*a, running, false);
            break;
        case 6:
            break;
        default:
            row.visible = v;
            itemList.push_back(row);
            assetList.push_back(a);
            if (a->incount == 1)
                countAccount(*a, running, true);
            break;
        }
    }
    if (openHeader)
        itemList[*openHeader].currencySet = running;
    if (previous)
        previous->isLastInGroup = true;
}

// Adds up the balances of cards sharing a limit under the owner's id, then writes the sum to the
// owner and the sharers. Writing waits for a second round because a sharer may stand before its
// owner, and no sum is complete until all cards are seen.
void AssetStat::processSharedLimit(
    const std::vector<std::shared_ptr<Asset>> &cards, const CurrencyPriceMap *rates)
{
    QHash<qint64, std::shared_ptr<Asset>> byId;
    for (const auto &c : cards)
        byId.insert(c->assetId, c);

    QHash<qint64, double> totals;
    QSet<qint64> sharedIds;
    std::vector<std::shared_ptr<Asset>> sharers;
    const QString base = SessionContext::instance().baseCurrency();
    auto codeOf = [&](const Asset &a) {
        const QString code = a.currency.value_or(QString());
        return code.isEmpty() ? base : code;
    };

    for (const auto &card : cards) {
        double m = card->getMoneyWithInstalment();
        const std::optional<qint64> shareId = card->creditInfo ? card->creditInfo->shareid : std::nullopt;
        std::shared_ptr<Asset> owner;
        qint64 key = card->assetId;
        // A card without a share id counts under its own id, where cards naming it as owner add
        // theirs. A shareMoney already held here can only come from a direct caller, since
        // setAssetList clears it.
        if (!shareId) {
            if (!card->creditInfo || !card->creditInfo->shareMoney) {
                totals[key] = fixedN(totals.value(key, 0) + m, 2);
                continue;
            }
            owner = card;
        } else {
            sharers.push_back(card);
            key = *shareId;
            owner = byId.value(key);
        }
        // Sums are kept in the owner's currency. With base prices 2 and 4, a sharer at -100 adds
        // -100 * (2 / 4) = -50, and an owner at -200 brings the sum to -250. If the owner is not
        // among the cards, the amount is added unconverted.
        if (owner && rates && !rates->empty()) {
            const QString from = codeOf(*card);
            const QString to = codeOf(*owner);
            const std::optional<Currency> fromRow = rates->row(from);
            const std::optional<Currency> toRow = rates->row(to);
            // Without both prices the amount stays as it is.
            if (from != to && fromRow && toRow && CurrencyConvertor::usablePrice(fromRow->baseprice)
                && CurrencyConvertor::usablePrice(toRow->baseprice))
                m = fixedN(m * (fromRow->baseprice / toRow->baseprice), 2);
        }
        totals[key] = fixedN(totals.value(key, 0) + m, 2);
        sharedIds.insert(key);
    }

    for (const auto &sharer : sharers) {
        const qint64 id = *sharer->creditInfo->shareid;
        sharer->creditInfo->shareAsset = byId.value(id);
        sharer->creditInfo->shareMoney = totals.value(id, 0);
    }
    // `totals` has entries for unshared cards too; sharedIds keeps shareMoney off those.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        if (!sharedIds.contains(it.key()))
            continue;
        const auto owner = byId.value(it.key());
        if (!owner)
            continue;
        if (!owner->creditInfo)
            owner->creditInfo = CreditInfo();
        owner->creditInfo->shareMoney = it.value();
    }
}

// A type header for cards takes the summary wherever it stands; otherwise the first header with a
// card row beneath it does. With neither, no header is marked.
void AssetStat::chooseCreditSummaryHeader()
{
    for (AssetItem &item : itemList) {
        if (item.isTypeHeader() && *item.type == Asset::typeCredit) {
            item.showCreditInfo = true;
            return;
        }
    }
    std::optional<size_t> header;
    for (size_t i = 0; i < itemList.size(); ++i) {
        if (itemList[i].isHeader()) {
            header = i;
            continue;
        }
        if (header && itemList[i].asset->type == Asset::typeCredit) {
            itemList[*header].showCreditInfo = true;
            return;
        }
    }
}

void AssetStat::toggleGroupVisible(int row)
{
    if (row < 0 || row >= static_cast<int>(itemList.size()))
        return;
    AssetItem &header = itemList[row];
    if (header.isAsset())
        return;
    header.visible = !header.visible;
    for (size_t i = row + 1; i < itemList.size() && itemList[i].isAsset(); ++i) {
        // Without type headers the ungrouped rows follow the last custom group directly; this
        // check keeps them from folding with it.
        if (header.group && itemList[i].asset->groupId.value_or(QString()) != header.group->id)
            continue;
        itemList[i].visible = header.visible;
    }
    // For a group the saved value carries the fold into the next rebuild, as customGroupPass reads
    // it from KV. For a type the header row does that, and KV serves a build with no earlier rows.
    if (header.group) {
        groupCollapsed.insert(header.group->id, !header.visible);
        KV::saveUserBool(groupVisibleKey(header.group->id), header.visible);
    } else if (header.type) {
        KV::saveUserBool(typeVisibleKey(*header.type), header.visible);
    }
}

double AssetStat::getTotalMoney() const
{
    return totalSet ? totalSet->getMoneyInBase(priceMap.get()) : 0;
}

double AssetStat::getTotalCredit() const
{
    return creditSet ? creditSet->getMoneyInBase(priceMap.get()) : 0;
}

double AssetStat::getDebtMoney() const
{
    return debtSet.getMoneyInBase(priceMap.get());
}

double AssetStat::getLoanMoney() const
{
    return loanSet.getMoneyInBase(priceMap.get());
}

double AssetStat::getDebtPrincipal() const
{
    return debtPrincipalSet.getMoneyInBase(priceMap.get());
}

double AssetStat::getLoanPrincipal() const
{
    return loanPrincipalSet.getMoneyInBase(priceMap.get());
}

double AssetStat::getTotalLiability() const
{
    return Decimal::add(getTotalCredit(), getDebtMoney());
}

double AssetStat::getLeft() const
{
    // The liability is 0 or negative, so it is added: 500 and -200 leave 300. Loans are already
    // part of the total.
    return getTotalMoney() + getTotalLiability();
}

bool AssetStat::hasMultipleCurrency() const
{
    if (!priceMap)
        return false;
    const QString base = SessionContext::instance().baseCurrency();
    const QStringList codes = priceMap->keys();
    // Goes by the codes in the price map, not by the accounts; one code other than the base is
    // enough.
    return std::any_of(codes.cbegin(), codes.cend(), [&](const QString &code) { return code != base; });
}

bool AssetStat::needConvertCurrency() const
{
    return CurrencyConvertor::needConvert(priceMap.get());
}
