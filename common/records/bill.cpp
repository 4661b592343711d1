#include "common/records/bill.h"

#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "common/deploy/deploy_settings.h"
#include "common/json/json_field.h"
#include "common/money/decimal.h"

#include <QDebug>

#include <functional>

namespace {
// Sub-bills are read in their box: list rebuilds ask for every bill.
double subBillsTotal(const QList<Bill> *bills, const std::optional<QString> &currency)
{
    double total = 0;
    if (bills)
        for (const Bill &b : *bills)
            total = Decimal::add(total, b.getMoneyInBase(currency));
    return total;
}

constexpr const char *kBill = "Bill";

std::optional<QString> nonEmpty(const std::optional<QString> &name)
{
    return name && !name->isEmpty() ? name : std::nullopt;
}

bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// Stable merge sort by a three-way comparison. Some of the bill orders mix
// rules and are not strict weak orders, which std::sort may not be given;
// merging stays within bounds whatever the comparison answers.
void mergeSort(QList<Bill> &bills, const std::function<int(const Bill &, const Bill &)> &cmp)
{
    const qsizetype n = bills.size();
    if (n < 2)
        return;
    QList<Bill> buffer(n);
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            qsizetype i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = cmp(bills[i], bills[j]) <= 0 ? bills[i++] : bills[j++];
            while (i < mid)
                buffer[k++] = bills[i++];
            while (j < hi)
                buffer[k++] = bills[j++];
        }
        bills.swap(buffer);
    }
}

template<typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString toString(BillImageSize size)
{
    switch (size) {
    case BillImageSize::small:
        return QStringLiteral("BillImageSize.small");
    case BillImageSize::medium:
        return QStringLiteral("BillImageSize.medium");
    case BillImageSize::large:
        break;
    }
    return QStringLiteral("BillImageSize.large");
}

Bill Bill::newInstance(const QString &userid, int type, const std::optional<QString> &remark, qint64 time,
    double money, const std::optional<QStringList> &images)
{
    Bill b;
    b.id = recordGenerateId();
    b.userid = userid;
    b.type = type;
    b.remark = remark;
    b.time = time;
    b.money = money;
    b.status = StatusChanged;
    b.createtime = nowSeconds();
    b.updatetime = b.createtime;
    b.images = images;
    return b;
}

qint64 Bill::editTimeAfter(qint64 previous)
{
    return std::max(nowSeconds(), previous + 1);
}

std::optional<Bill> Bill::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    requireKeys(map, kBill, { "id", "userid", "type", "money", "status", "time" });
    Bill b;
    const Json extraMap = string_to_map(fieldOf(map, "extra"));
    if (extraMap.is_object())
        b.extra = BillExtra::fromJson(extraMap);
    b.bookId = linkOf(map, "bookid", kBill);
    b.id = reqInt(map, "id", kBill);
    b.type = reqInt<int>(map, "type", kBill);
    b.status = reqInt<int>(map, "status", kBill);
    b.time = reqInt(map, "time", kBill);
    b.userid = reqText(map, "userid", kBill);
    b.money = reqDouble(map, "money", kBill);
    b.remark = optText(map, "remark", kBill);
    b.fromact = optText(map, "fromact", kBill);
    b.targetact = optText(map, "targetact", kBill);
    b.userName = optText(map, "username", kBill);
    b.bookName = optText(map, "bookname", kBill);
    b.cateid = optInt(map, "cateid", kBill);
    b.createtime = parseAsInt(fieldOf(map, "createtime"));
    b.updatetime = parseAsInt(fieldOf(map, "updatetime"));
    b.assetid = optInt(map, "assetid", kBill).value_or(-1);
    b.fromid = optInt(map, "fromid", kBill).value_or(-1);
    b.targetid = optInt(map, "targetid", kBill).value_or(-1);
    b.packId = optInt(map, "packid", kBill).value_or(-1);
    const Json &cate = fieldOf(map, "category");
    if (!cate.is_null() && !cate.is_object())
        throw JsonFormatError(QStringLiteral("Bill.category is not a map: %1").arg(dumpJsonText(cate)));
    b.category = Category::fromJson(cate);
    b.images = parseJsonImages(map);
    b.platform = optInt<int>(map, "platform", kBill).value_or(0);
    return b;
}

Json Bill::toMap(bool asText) const
{
    Json j = Json::object();
    j["id"] = id;
    j["userid"] = jsonOf(userid);
    j["bookid"] = bookId;
    j["type"] = type;
    j["remark"] = jsonOf(remark);
    j["money"] = money;
    j["status"] = status;
    j["cateid"] = jsonOf(cateid);
    j["time"] = time;
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["assetid"] = assetid;
    j["fromid"] = fromid;
    j["targetid"] = targetid;
    j["category"] = category ? category->toJson() : Json(nullptr);
    j["extra"] = convert_to_json(extra, asText);
    j["fromact"] = jsonOf(fromact);
    j["targetact"] = jsonOf(targetact);
    j["packid"] = packId;
    j["platform"] = platform;
    j["username"] = jsonOf(userName);
    j["bookname"] = jsonOf(bookName);
    if (hasImages())
        j["images"] = asText ? Json(jsonOf(images).dump()) : jsonOf(images);
    else
        j["images"] = nullptr;
    return j;
}

Json Bill::toJson() const
{
    return toMap(false);
}

Json Bill::toDbJson() const
{
    Json j = toMap(true);
    j.erase("category");
    return j;
}

// Display ------------------------------------------------------------------

QString Bill::getTitle(const QString &parentCategoryName, bool withCategory) const
{
    return getBillTitle(
        type, category, packBills ? int(packBills->size()) : 0, parentCategoryName, withCategory);
}

QString Bill::getBillTitle(int type, const CowBox<Category> &category, int packCount,
    const QString &parentCategoryName, bool withCategory)
{
    switch (type) {
    case Transfer:
        return recordText(QStringLiteral("transfer"));
    case CreditRepay:
        return recordText(QStringLiteral("tranfser_credit_simple"));
    case DebtReceive:
        return recordText(QStringLiteral("zhaiwu_shoukuan"));
    case DebtBorrow:
        return recordText(QStringLiteral("zhaiwu_debt"));
    case DebtLend:
        return recordText(QStringLiteral("zhaiwu_loan"));
    case DebtRepay:
        return recordText(QStringLiteral("zhaiwu_huankuan"));
    case InterestExpense:
        return recordText(QStringLiteral("zhaiwu_lixi_outcome"));
    case InterestIncome:
        return recordText(QStringLiteral("zhaiwu_lixi_income"));
    case AllTypes:
        return recordText(QStringLiteral("all"));
    case BaoxiaoPack: {
        const QString t = recordText(QStringLiteral("ed_baoxiao"));
        return packCount <= 1 ? t : t + QStringLiteral("(%1)").arg(packCount);
    }
    default:
        break;
    }
    if (withCategory && category && category->name) {
        QString text = *category->name;
        if (!parentCategoryName.isEmpty() && category->level == 2)
            text = parentCategoryName + QLatin1Char('-') + text;
        switch (type) {
        case Baoxiao:
            return recordText(QStringLiteral("baoxiao")) + QLatin1Char('-') + text;
        case Refund:
            return recordText(QStringLiteral("refund")) + QLatin1Char('-') + text;
        case BaoxiaoRecord:
            return recordText(QStringLiteral("ed_baoxiao"));
        default:
            return text;
        }
    }
    switch (type) {
    case Spend:
        return recordText(QStringLiteral("spend"));
    case Income:
        return recordText(QStringLiteral("income"));
    case Baoxiao:
        return recordText(QStringLiteral("baoxiao"));
    case Refund:
        return recordText(QStringLiteral("refund"));
    case BaoxiaoRecord:
        return recordText(QStringLiteral("ed_baoxiao"));
    default:
        return recordText(QStringLiteral("bill_type_other"));
    }
}

std::optional<QString> Bill::getDisplayFromAct() const
{
    const auto from = nonEmpty(fromact);
    switch (type) {
    case Transfer:
    case CreditRepay:
        return fromid > 0 ? from : std::nullopt;
    case DebtLend:
    case DebtRepay:
        if (fromid > 0)
            return from;
        if (assetid > 0)
            return from ? from : nonEmpty(targetact);
        return std::nullopt;
    default:
        return assetid > 0 ? from : std::nullopt;
    }
}

std::optional<QString> Bill::getDisplayTargetAct() const
{
    switch (type) {
    case Transfer:
    case CreditRepay:
    case DebtReceive:
    case DebtBorrow:
        return targetid > 0 ? nonEmpty(targetact) : std::nullopt;
    case DebtLend:
    case DebtRepay:
        return fromid > 0 && assetid > 0 ? nonEmpty(targetact) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QString> Bill::getDescInfo() const
{
    const auto from = getDisplayFromAct();
    if (!isOneOf(type, { Transfer, CreditRepay, DebtReceive, DebtBorrow, DebtLend, DebtRepay }))
        return from;
    const auto target = getDisplayTargetAct();
    if (!from && !target)
        return std::nullopt;
    return from.value_or(QString()) + (from && target ? QStringLiteral("->") : QString())
        + target.value_or(QString());
}

std::optional<QString> Bill::getImageUrl(const std::optional<QString> &key, BillImageSize size)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    if (key->startsWith(QLatin1String("http")))
        return key;
    // Keys of images stored in the large size end in "_hg".
    const bool huge = key->endsWith(QLatin1String("_hg"));
    QString suffix;
    switch (size) {
    case BillImageSize::small:
        suffix = huge ? QStringLiteral("!hugesm240") : QStringLiteral("!webpsmall240");
        break;
    case BillImageSize::medium:
        suffix = huge ? QStringLiteral("!hugemd640") : QStringLiteral("!webpmd640");
        break;
    case BillImageSize::large:
        suffix = huge ? QStringLiteral("!huge") : QStringLiteral("!webporigin");
        break;
    }
    return DeploySettings::value(QStringLiteral("bill_image_host")) + *key + suffix;
}

std::optional<QString> Bill::parseSmallImage(const std::optional<QString> &key)
{
    return getImageUrl(key, BillImageSize::small);
}

std::optional<QString> Bill::parseMediumImage(const std::optional<QString> &key)
{
    return getImageUrl(key, BillImageSize::medium);
}

std::optional<QString> Bill::parseLargeImage(const std::optional<QString> &key)
{
    return getImageUrl(key, BillImageSize::large);
}

// Type rules ---------------------------------------------------------------

bool Bill::needSpendCategory() const
{
    return isOneOf(type, { Spend, Baoxiao, Refund, BaoxiaoRecord });
}

bool Bill::needCategory() const
{
    return needSpendCategory() || type == Income;
}

void Bill::clearCategoryIfNotNeeded()
{
    if (needCategory())
        return;
    cateid.reset();
    category.reset();
    parentCategory.reset();
    catename.reset();
}

bool Bill::canCopy() const
{
    return isOneOf(type, { Spend, Income, Transfer, CreditRepay, Baoxiao });
}

// Accounts -----------------------------------------------------------------

void Bill::setAsset(const std::optional<AccountRef> &account)
{
    assetid = account ? account->id : -1;
    fromact = account ? std::optional<QString>(account->name) : std::nullopt;
}

void Bill::setTransfer(const AccountRef &from, const AccountRef &target)
{
    fromid = from.id;
    fromact = from.name;
    targetid = target.id;
    targetact = target.name;
}

qint64 Bill::getDebtCurrentAssetId() const
{
    if (isOneOf(type, { DebtReceive, DebtBorrow, DebtLend, DebtRepay }))
        return assetid;
    if (isOneOf(type, { InterestExpense, InterestIncome }))
        return fromid;
    return -1;
}

qint64 Bill::getDebtAboutAssetId() const
{
    if (isOneOf(type, { DebtReceive, DebtBorrow }))
        return targetid;
    if (isOneOf(type, { DebtLend, DebtRepay }))
        return fromid;
    if (isOneOf(type, { InterestExpense, InterestIncome }))
        return assetid;
    return -1;
}

void Bill::setDebtCurrentAsset(const std::optional<AccountRef> &account)
{
    const qint64 v = account ? account->id : -1;
    if (isOneOf(type, { DebtReceive, DebtBorrow, DebtLend, DebtRepay }))
        assetid = v;
    else if (isOneOf(type, { InterestExpense, InterestIncome }))
        fromid = v;
}

void Bill::setDebtAboutAsset(const std::optional<AccountRef> &account)
{
    const qint64 v = account ? account->id : -1;
    if (isOneOf(type, { DebtReceive, DebtBorrow }))
        targetid = v;
    else if (isOneOf(type, { DebtLend, DebtRepay }))
        fromid = v;
    else if (isOneOf(type, { InterestExpense, InterestIncome }))
        assetid = v;
}

bool Bill::isOtherUserBill(const Bill *bill)
{
    if (!bill)
        return false;
    const QString me = recordLoginUserId();
    return !me.isEmpty() && bill->userid != me;
}

// Packs --------------------------------------------------------------------

void Bill::addPackBill(const Bill &record)
{
    addPackBill(record, Decimal::add(money, record.getMoneyInBase()));
}

void Bill::addPackBill(const Bill &record, double newMoney)
{
    if (!packBills)
        packBills = QList<Bill>();
    packBills.mut().append(record);
    // Read in place: packs are built for every list rebuild.
    const bool mine = extra && extra->curr;
    const CurrencyExtra *theirs = record.extra && record.extra->curr ? &*record.extra->curr : nullptr;
    if (!mine && theirs)
        setCurrencyExtra(CurrencyExtra::copy(*theirs));
    else if (mine && theirs)
        extra->curr->srcValue = Decimal::add(std::as_const(*this).extra->curr->srcValue, theirs->srcValue);
    money = newMoney;
}

// Sorting ------------------------------------------------------------------

void Bill::sortByTime(QList<Bill> &bills, bool desc)
{
    mergeSort(bills, [desc](const Bill &a, const Bill &b) {
        int c = threeWay(a.time, b.time);
        if (c == 0)
            c = threeWay(a.packId, b.packId);
        if (c == 0)
            c = threeWay(a.id, b.id);
        return desc ? -c : c;
    });
}

void Bill::sortByMoney(QList<Bill> &bills)
{
    mergeSort(bills, [](const Bill &a, const Bill &b) {
        const int c = threeWay(b.getMoneyInBase(), a.getMoneyInBase());
        return c != 0 ? c : threeWay(b.time, a.time);
    });
}

void Bill::sortBySourceBillTimeDesc(QList<Bill> &bills)
{
    mergeSort(bills, [](const Bill &a, const Bill &b) {
        if (a.type == BaoxiaoRecord && b.type == BaoxiaoRecord && a.extra && b.extra && a.extra->bxsid > 0
            && b.extra->bxsid > 0) {
            // The first 13 digits of a generated id are its creation time in ms.
            bool okA = false, okB = false;
            const qint64 ta = QString::number(a.extra->bxsid).left(13).toLongLong(&okA);
            const qint64 tb = QString::number(b.extra->bxsid).left(13).toLongLong(&okB);
            if (okA && okB)
                return threeWay(tb, ta);
            qDebug("sortBySourceBillTimeDesc: source ids %lld %lld", a.extra->bxsid, b.extra->bxsid);
        }
        return threeWay(b.time, a.time);
    });
}

// Extra --------------------------------------------------------------------

BillExtra &Bill::ensureExtra()
{
    if (!extra)
        extra = BillExtra();
    return *extra;
}

bool Bill::isNotCount() const
{
    return extra && extra->isHasFlag(BillExtra::FlagNotCount);
}

bool Bill::isNotBudget() const
{
    return extra && extra->isHasFlag(BillExtra::FlagNotBudget);
}

void Bill::setFlag(qint64 flag)
{
    ensureExtra().flag = flag;
}

void Bill::setFeeOrCoupon(double fee)
{
    ensureExtra().transfee = fee;
}

double Bill::getBillTotalMoney() const
{
    if (const auto c = getCurrencyExtra())
        return c->srcValue;
    if (!extra || extra->transfee == 0)
        return money;
    return money + std::fabs(extra->transfee);
}

double Bill::getTransFeeStat(const std::optional<QString> &currency) const
{
    const double fee = extra ? extra->transfee : 0;
    if (fee == 0)
        return 0;
    // Read in place: every bill of a list rebuild asks.
    const std::optional<CurrencyExtra> &c = extra->curr;
    if (!c || !currency || currency == c->srcSymbol || !c->baseSymbol)
        return fee;
    if (c->baseValue > 0 && c->srcValue > 0)
        return fee * (c->baseValue / c->srcValue);
    return fee;
}

std::optional<CurrencyExtra> Bill::getCurrencyExtra() const
{
    return extra ? extra->curr : std::nullopt;
}

void Bill::setCurrencyExtra(const std::optional<CurrencyExtra> &currency)
{
    if (!currency) {
        if (extra)
            extra->curr.reset();
        return;
    }
    ensureExtra().curr = currency;
}

std::optional<double> Bill::getValueFromCurrency(
    const std::optional<QString> &currency, const CowBox<BillExtra> &extra)
{
    if (!extra || !extra->curr)
        return std::nullopt;
    const CurrencyExtra &c = *extra->curr;
    // No copy of the caller's code: this runs for every bill of a list.
    const QString base = currency ? QString() : recordBaseCurrency();
    const QString &code = currency ? *currency : base;
    if (c.srcSymbol == code) {
        const double fee = extra->transfee;
        if (fee > 0)
            return Decimal::sub(c.srcValue, fee);
        if (fee < 0)
            return Decimal::add(c.srcValue, fee);
        return c.srcValue;
    }
    if (c.targetSymbol == code)
        return c.targetValue;
    if (c.baseSymbol == code)
        return c.baseValue;
    return std::nullopt;
}

double Bill::getMoneyInBase(const std::optional<QString> &currency) const
{
    return getValueFromCurrency(currency, extra).value_or(money);
}

void Bill::setTagList(const std::optional<QList<Tag>> &tags)
{
    if (!tags || tags->isEmpty()) {
        if (extra)
            extra->tagIDs.reset();
        tagList.reset();
        return;
    }
    QStringList ids;
    for (const Tag &t : *tags)
        ids << t.id;
    ensureExtra().tagIDs = ids;
    tagList = tags;
}

double Bill::getTotalRefundMoneyStat(const std::optional<QString> &currency) const
{
    if (!extra || !extra->rfds || extra->rfds->isEmpty())
        return 0;
    return subBillsTotal(refundBills ? &*refundBills : nullptr, currency);
}

double Bill::getBaoXiaoedMoneyCompat() const
{
    if (hasBaoxiaoEdV2()) {
        double total = 0;
        for (const auto &item : extra->bxs->items())
            total = Decimal::add(total, item.second);
        return total;
    }
    if (hasBaoxiaoedOld())
        return extra->baoxiaov >= 0 ? extra->baoxiaov : money;
    return 0;
}

double Bill::getBaoXiaoedMoneyStat(const std::optional<QString> &currency) const
{
    return hasBaoxiaoEdV2() ? subBillsTotal(baoxiaoBills ? &*baoxiaoBills : nullptr, currency) : 0;
}

void Bill::markUnBaoxiao()
{
    if (type == Baoxiao && extra && extra->bxs)
        extra->bxs->clear();
}

bool Bill::isSubBill(qint64 billId) const
{
    return extra
        && ((extra->rfds && extra->rfds->contains(billId)) || (extra->bxs && extra->bxs->contains(billId)));
}

double Bill::getSubBillsMoneyStat(
    const std::optional<QList<Bill>> &bills, const std::optional<QString> &currency)
{
    return subBillsTotal(bills ? &*bills : nullptr, currency);
}

double Bill::getRealMoney() const
{
    const auto c = getCurrencyExtra();
    const std::optional<QString> currency = c ? c->srcSymbol : std::nullopt;
    double v = getMoneyInBase(currency);
    if (hasRefunded())
        v = Decimal::sub(v, getTotalRefundMoneyStat(currency));
    if (hasBaoxiaoEdV2())
        v = Decimal::sub(v, getBaoXiaoedMoneyStat(currency));
    return v;
}
