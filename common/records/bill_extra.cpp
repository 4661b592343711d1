/*
 * Converts a bill's extra between JSON and its fields, and answers questions about refunds and
 * reimbursements. Refunds come in two forms, a single refundid/refundv pair and the rfds map, and
 * the refund queries ask oldRefundCounts() first: when the pair counts, the map is ignored for
 * ids, count and total. Reading is tolerant for plain numbers but strict for the amounts tied to
 * refunds and to the rfds and bxs maps. IdAmounts holds its pairs in a list, so insertion order is
 * kept and a lookup scans it.
 */
#include "common/records/bill_extra.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"

bool IdAmounts::contains(qint64 id) const
{
    for (const auto &item : _items)
        if (item.first == id)
            return true;
    return false;
}

void IdAmounts::insertIfAbsent(qint64 id, double amount)
{
    if (!contains(id))
        _items.append({ id, amount });
}

// Overwrites in place, so a known id keeps its position; only a new id goes to the end.
void IdAmounts::set(qint64 id, double amount)
{
    for (auto &item : _items)
        if (item.first == id) {
            item.second = amount;
            return;
        }
    _items.append({ id, amount });
}

void IdAmounts::remove(qint64 id)
{
    _items.removeIf([id](const QPair<qint64, double> &item) { return item.first == id; });
}

QList<qint64> IdAmounts::keys() const
{
    QList<qint64> out;
    for (const auto &item : _items)
        out << item.first;
    return out;
}

namespace {

// Throws instead of falling back to 0, because a damaged amount read as 0 would silently change
// the refund or reimbursement totals.
double amountOf(const Json &value, const char *key)
{
    // Null is no amount either, though the reader reads it as absent.
    if (const auto v
        = value.is_null() ? std::nullopt : JsonField::number(value, Leniency::Strict, key, "BillExtra"))
        return *v;
    throw JsonFieldError("BillExtra", QString::fromLatin1(key),
        QStringLiteral("BillExtra.%1 holds an amount that is not a number: %2")
            .arg(QLatin1String(key), dumpJsonText(value)));
}

// JSON object keys are texts, so each is parsed back to an id. Keys that are not integers all
// become 0, and of those only the first one met is kept.
std::optional<IdAmounts> readIdAmounts(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null() || v.empty())
        return std::nullopt; // also an empty list in place of the map
    if (!v.is_object())
        throw JsonFormatError(
            QStringLiteral("BillExtra.%1 is not a map: %2").arg(QLatin1String(key), dumpJsonText(v)));
    IdAmounts out;
    for (auto it = v.begin(); it != v.end(); ++it)
        out.insertIfAbsent(parseAsInt(Json(it.key()), 0), amountOf(it.value(), key));
    return out;
}

Json writeIdAmounts(const IdAmounts &amounts)
{
    Json j = Json::object();
    for (const auto &[id, amount] : amounts.items())
        j[std::to_string(id)] = amount;
    return j;
}

} // namespace

BillExtra BillExtra::fromJson(const Json &map)
{
    BillExtra e;
    e.baoxiaoed = parseAsInt(fieldOf(map, "baoxiaoed"));
    e.baoxiaotime = parseAsInt(fieldOf(map, "baoxiaotime"));
    e.baoxiaov = parseAsDouble(fieldOf(map, "baoxiaov"), -1);
    e.transfee = parseAsDouble(fieldOf(map, "transfee"));
    e.refundid = -1;
    e.refundv = 0;
    e.refundsid = -1;
    e.flag = 0;
    e.bxsid = -1;
    // The old pair is read only when refundid is present; a refundv on its own is ignored. A null
    // refundv stays none, which oldRefundCounts() later takes as 0.
    if (hasKey(map, "refundid")) {
        e.refundid = parseAsInt(map["refundid"]);
        const Json &v = fieldOf(map, "refundv");
        e.refundv = v.is_null() ? std::nullopt : std::optional<double>(amountOf(v, "refundv"));
    }
    e.rfds = readIdAmounts(map, "rfds");
    e.bxs = readIdAmounts(map, "bxs");
    if (hasKey(map, "curr"))
        e.curr = CurrencyExtra::fromJson(map["curr"]);
    if (hasKey(map, "refundsid"))
        e.refundsid = parseAsInt(map["refundsid"]);
    e.flag = parseAsInt(fieldOf(map, "flag"));
    e.bxsid = parseAsInt(fieldOf(map, "bxsid"));
    e.tagIDs = parseJsonTags(map);
    return e;
}

// The four leading fields and "tags" are written in every case, the other keys only when they
// carry something. For links that means an id above 0, so 0 and -1 both leave the key out.
Json BillExtra::toJson() const
{
    Json j = Json::object();
    j["baoxiaoed"] = baoxiaoed;
    j["baoxiaotime"] = baoxiaotime;
    j["baoxiaov"] = baoxiaov;
    j["transfee"] = transfee;
    if (curr)
        j["curr"] = curr->toJson();
    if (rfds && !rfds->isEmpty())
        j["rfds"] = writeIdAmounts(*rfds);
    // The test also guarantees that refundv has a value to dereference. A pair that does not count
    // is dropped here: refundid 7 with refundv 0 writes neither key.
    if (oldRefundCounts()) {
        j["refundid"] = refundid;
        j["refundv"] = *refundv;
    }
    if (refundsid > 0)
        j["refundsid"] = refundsid;
    if (flag != 0)
        j["flag"] = flag;
    if (bxs && !bxs->isEmpty())
        j["bxs"] = writeIdAmounts(*bxs);
    if (bxsid > 0)
        j["bxsid"] = bxsid;
    // No tags and an empty list are both written as null, so the two cannot be told apart after a
    // round trip.
    j["tags"] = tagIDs && !tagIDs->isEmpty() ? jsonOf(tagIDs) : Json(nullptr);
    return j;
}

bool BillExtra::oldRefundCounts() const
{
    return refundid > 0 && refundv.value_or(0) > 0;
}

bool BillExtra::hasRefunded() const
{
    return oldRefundCounts() || (rfds && !rfds->isEmpty());
}

// Follows the same precedence as getRefundCount() and getTotalRefundMoney(); changing it in one of
// them would make ids, count and total disagree.
QList<qint64> BillExtra::getRefundBillIds() const
{
    if (oldRefundCounts())
        return { refundid };
    return rfds ? rfds->keys() : QList<qint64>();
}

int BillExtra::getRefundCount() const
{
    if (oldRefundCounts())
        return 1;
    return rfds ? int(rfds->size()) : 0;
}

double BillExtra::getTotalRefundMoney() const
{
    if (oldRefundCounts())
        return *refundv;
    // Adds through Decimal because plain double addition makes 0.1 + 0.2 differ from 0.3. With no
    // map the total is 0.
    double total = 0;
    if (rfds)
        for (const auto &item : rfds->items())
            total = Decimal::add(total, item.second);
    return total;
}

QList<qint64> BillExtra::getBaoxiaoEDBillIds() const
{
    return bxs ? bxs->keys() : QList<qint64>();
}

// Amounts are compared exactly, and the id maps in list order, so the same refunds added in a
// different order make two extras unequal.
bool BillExtra::operator==(const BillExtra &o) const
{
    return baoxiaoed == o.baoxiaoed && baoxiaotime == o.baoxiaotime && baoxiaov == o.baoxiaov
        && transfee == o.transfee && curr == o.curr && rfds == o.rfds && refundid == o.refundid
        && refundv == o.refundv && refundsid == o.refundsid && flag == o.flag && bxs == o.bxs
        && bxsid == o.bxsid && tagIDs == o.tagIDs;
}
