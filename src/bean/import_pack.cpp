/*
 * Reads an import batch, its bills and the source platforms from JSON, and writes batches and
 * platforms back. ImportPack::fromJson hands each entry of the bill list to ImportBill::fromJson,
 * and an exception from one bill ends the whole read, so no partly filled batch is returned. A
 * bill's tag text becomes new Tag objects whose ids come from a counter shared by the whole
 * process. Some fields fall back to a default and others throw, so swapping a field's reader
 * changes which batches are accepted.
 */
#include "bean/import_pack.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"

#include <QColor>
#include <QMutex>

namespace {

constexpr const char *kImportBill = "ImportBill";
constexpr const char *kPack = "ImportPack";
constexpr QRgb kImportTagColor = 0xFF2E98FF;

// Tag ids of imported bills: the time in milliseconds plus 1, moved on past
// every id already given, so that no two tags ever share an id (tags are
// equal by id, and sharing one made distinct tags collapse into one).
qint64 nextImportTagId()
{
    // The lock spans both the read and the update of `last`; otherwise two threads parsing bills
    // at once could be given the same id.
    static QMutex mutex;
    static qint64 last = 0;
    QMutexLocker lock(&mutex);
    // With the clock at 1000 and `last` at 0 the first id is 1001; a second call in the same
    // millisecond takes max(1001, 1002) = 1002. A clock set back does not repeat ids either, since
    // `last` keeps growing.
    last = std::max(nowMs() + 1, last + 1);
    return last;
}

// Null gives an empty list and null entries are dropped. Numbers and other entries are turned into
// text rather than refused, so only a value that is no list throws.
QStringList textList(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    QStringList out;
    if (v.is_null())
        return out;
    if (!v.is_array())
        throw JsonFormatError(
            QStringLiteral("ImportPack.%1 is not a list: %2").arg(QLatin1String(key), dumpJsonText(v)));
    for (const Json &e : v) {
        if (e.is_null())
            continue;
        out << (e.is_string() ? QString::fromStdString(e.get<std::string>())
                              : (e.is_number_float() ? doubleToText(e.get<double>()) : dumpJsonText(e)));
    }
    return out;
}

// Keeps "not given" apart from zero: the caller turns a missing total count into 0 but leaves the
// per-kind counts as none.
std::optional<int> optCount(const Json &map, const char *key)
{
    const auto v = optInt(map, key, kPack);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

ImportBill ImportBill::fromJson(const Json &map)
{
    requireKeys(map, kImportBill, { "id", "userid", "type", "time" });
    ImportBill b;
    // A remark of another kind is converted to text instead of failing the bill; null leaves the
    // field as constructed.
    const Json &remark = fieldOf(map, "remark");
    if (remark.is_string())
        b.remark = QString::fromStdString(remark.get<std::string>());
    else if (!remark.is_null())
        b.remark = jsonString(map, "remark");

    const Json extraMap = string_to_map(fieldOf(map, "extra"));
    // Extra data that does not come out as an object is skipped, and the bill is still read.
    if (extraMap.is_object())
        b.extra = BillExtra::fromJson(extraMap);

    b.id = reqInt(map, "id", kImportBill);
    b.userid = reqText(map, "userid", kImportBill);
    b.type = reqInt<int>(map, "type", kImportBill);

    const Json &tagstr = fieldOf(map, "tagstr");
    if (tagstr.is_string() && !tagstr.get<std::string>().empty()) {
        // name() gives "#2e98ff", and mid(1) drops the hash sign, so the tag holds "2e98ff".
        const QString colorText = QColor(kImportTagColor).name().mid(1);
        QList<Tag> tags;
        // "food#travel" gives two tags. split keeps empty pieces, so "#food" also gives two, the
        // first with an empty name.
        for (const QString &piece :
            QString::fromStdString(tagstr.get<std::string>()).split(QLatin1Char('#'))) {
            Tag t;
            t.id = QString::number(nextImportTagId());
            t.name = piece;
            t.userid = b.userid;
            t.sort = 0;
            t.status = 1;
            t.color = colorText;
            tags << t;
        }
        b.tagList = tags;
    }

    // "Cash -> Bank" gives the source "Cash" and the target "Bank", both trimmed. Text without an
    // arrow is taken whole as the source, untrimmed, and text with more than one arrow sets
    // neither. The results are only fallbacks for the explicit account fields read further down.
    std::optional<QString> descFrom, descTarget;
    const auto desc = optText(map, "descinfo", kImportBill);
    if (desc && !desc->isEmpty()) {
        if (desc->contains(QLatin1String("->"))) {
            const QStringList pieces = desc->split(QLatin1String("->"));
            if (pieces.size() == 2) {
                descFrom = pieces[0].trimmed();
                descTarget = pieces[1].trimmed();
            }
        } else {
            descFrom = *desc;
        }
    }

    const Json &money = fieldOf(map, "money");
    b.money = money.is_null() ? 0 : reqDouble(map, "money", kImportBill);
    b.status = parseAsInt<int>(fieldOf(map, "status"), 1);
    b.cateid = parseAsInt(fieldOf(map, "cateid"), -1);
    b.time = reqInt(map, "time", kImportBill);
    b.createtime = parseAsInt(fieldOf(map, "createtime"), 0);
    b.updatetime = parseAsInt(fieldOf(map, "updatetime"), 0);
    const auto fromact = optText(map, "fromact", kImportBill);
    // The test is for presence, not content: a value from "fromact" wins over the one taken from
    // the description. The target below follows the same rule.
    b.fromact = fromact ? fromact : descFrom;
    const auto targetact = optText(map, "targetact", kImportBill);
    b.targetact = targetact ? targetact : descTarget;
    b.catename = optText(map, "catename", kImportBill);
    return b;
}

std::optional<ImportPackInfo> ImportPackInfo::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    ImportPackInfo info;
    info.name = optText(map, "name", "ImportPackInfo");
    return info;
}

Json ImportPackInfo::toJson() const
{
    return Json { { "name", jsonOf(name) } };
}

std::optional<ImportPack> ImportPack::fromJson(const Json &map)
{
    if (map.is_null())
        return std::nullopt;
    ImportPack p;
    const Json &list = fieldOf(map, "billlist");
    if (!list.is_null()) {
        if (!list.is_array())
            throw JsonFormatError(
                QStringLiteral("ImportPack.billlist is not a list: %1").arg(dumpJsonText(list)));
        for (const Json &e : list) {
            // Checked before the bill is parsed, so the error quotes the offending entry itself.
            if (!e.is_object())
                throw JsonFormatError(
                    QStringLiteral("ImportPack.billlist holds a non-map: %1").arg(dumpJsonText(e)));
            p.billList << ImportBill::fromJson(e);
        }
    }
    p.id = parseAsInt(fieldOf(map, "id"), -1);
    p.name = optText(map, "name", kPack);
    p.time = optInt(map, "time", kPack);
    p.count = optCount(map, "count").value_or(0);
    p.spendCount = optCount(map, "spend_count");
    p.incomeCount = optCount(map, "income_count");
    p.transferCount = optCount(map, "transfer_count");
    p.baoxiaoCount = optCount(map, "baoxiao_count");
    p.newAccounts = textList(map, "new_accounts");
    p.newSpendCates = textList(map, "new_spend_cates");
    p.newIncomeCates = textList(map, "new_income_cates");
    const Json &info = fieldOf(map, "info");
    // ImportPackInfo::fromJson tells only null from the rest, so other kinds have to be refused
    // before the call.
    if (!info.is_null() && !info.is_object())
        throw JsonFormatError(QStringLiteral("ImportPack.info is not a map: %1").arg(dumpJsonText(info)));
    p.info = ImportPackInfo::fromJson(info);
    return p;
}

Json ImportPack::toJson() const
{
    Json bills = Json::array();
    for (const ImportBill &b : billList)
        bills.push_back(b.toJson());
    Json j = Json::object();
    j["id"] = id;
    j["name"] = jsonOf(name);
    j["time"] = jsonOf(time);
    j["count"] = count;
    j["spend_count"] = jsonOf(spendCount);
    j["income_count"] = jsonOf(incomeCount);
    j["transfer_count"] = jsonOf(transferCount);
    j["baoxiao_count"] = jsonOf(baoxiaoCount);
    j["new_accounts"] = jsonOf(std::optional<QStringList>(newAccounts));
    j["billlist"] = bills;
    j["new_spend_cates"] = jsonOf(std::optional<QStringList>(newSpendCates));
    j["new_income_cates"] = jsonOf(std::optional<QStringList>(newIncomeCates));
    j["info"] = info ? info->toJson() : Json(nullptr);
    return j;
}

ImportPlatform ImportPlatform::fromJson(const Json &map)
{
    const char *rec = "ImportPlatform";
    ImportPlatform p;
    p.name = optText(map, "name", rec);
    p.icon = optText(map, "icon", rec);
    p.id = optInt(map, "id", rec);
    return p;
}

Json ImportPlatform::toJson() const
{
    Json j = Json::object();
    j["name"] = jsonOf(name);
    j["icon"] = jsonOf(icon);
    j["id"] = jsonOf(id);
    return j;
}
