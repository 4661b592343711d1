/*
 * Turns raw log rows into typed records and derives the texts shown for each entry. combine reads
 * a row through OcrAutoBillLog::fromDb, whose field readers throw OcrLogFormatError on bad data,
 * and then writes the record back with toDbJson, so an entry carries a normalised map beside its
 * record. errorMessage decides between the fallback badges and feeds the error line, while amount
 * and category for the amount line are taken from the map.
 */
#include "core/auto/ocr_auto_bill_log.h"

#include "core/auto/match_score.h"
#include "utils/logger/logger.h"

#include <cmath>

namespace {
// A missing key and a stored null look the same to the readers below. The shared null is static
// because a reference to it leaves the function; a reference to a real value is good only as long
// as the row lives.
const Json &field(const Json &row, const char *key)
{
    static const Json null;
    return row.contains(key) ? row[key] : null;
}

QString requiredText(const Json &row, const char *key)
{
    const Json &v = field(row, key);
    if (!v.is_string())
        throw OcrLogFormatError(std::string("log field ") + key + " missing or not a text");
    return fromStd(v.get<std::string>());
}

// Accepts reals too and cuts them toward zero, so 12.9 becomes 12. Infinite and NaN values are
// refused first, because converting them to an integer is undefined.
qint64 requiredInt(const Json &row, const char *key)
{
    const Json &v = field(row, key);
    if (!v.is_number())
        throw OcrLogFormatError(std::string("log field ") + key + " missing or not a number");
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            throw OcrLogFormatError(std::string("log field ") + key + " not finite");
        return qint64(d);
    }
    return v.get<qint64>();
}

std::optional<QString> optText(const Json &row, const char *key)
{
    const Json &v = field(row, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throw OcrLogFormatError(std::string("log field ") + key + " not a text");
    return fromStd(v.get<std::string>());
}

// Only a missing or null value gives none. A text still throws through requiredInt, and a real is
// cut in the same way.
std::optional<qint64> optInt(const Json &row, const char *key)
{
    const Json &v = field(row, key);
    if (v.is_null())
        return std::nullopt;
    return requiredInt(row, key);
}

std::optional<double> optReal(const Json &row, const char *key)
{
    const Json &v = field(row, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number())
        throw OcrLogFormatError(std::string("log field ") + key + " not a number");
    return v.get<double>();
}

// None becomes JSON null, so the key stays in the row map instead of disappearing.
Json textJson(const std::optional<QString> &t)
{
    return t ? Json(toStd(*t)) : Json();
}
} // namespace

// The first field that cannot be read throws and ends the whole read, so a half-filled record
// never reaches the caller. Optional fields may be missing or null, but a wrong type in one of
// them throws as well.
OcrAutoBillLog OcrAutoBillLog::fromDb(const Json &rowIn)
{
    const Json row = rowIn; // a copy the reader may change
    if (!row.is_object())
        throw OcrLogFormatError("log row is not a map");
    OcrAutoBillLog r;
    r.id = requiredText(row, "id");
    r.userId = requiredText(row, "userId");
    r.bookId = requiredInt(row, "bookId");
    r.billId = optInt(row, "billId");
    r.requestId = optText(row, "requestId");
    r.createTime = requiredInt(row, "createTime");
    r.matchingMode = requiredText(row, "matchingMode");
    r.ocrText = optText(row, "ocrText");
    r.filteredOcrText = optText(row, "filteredOcrText");
    r.aiRequestCategories = optText(row, "aiRequestCategories");
    r.aiRequestAssets = optText(row, "aiRequestAssets");
    r.recognitionData = optText(row, "recognitionData");
    r.finalAmount = optReal(row, "finalAmount");
    r.finalCategoryName = optText(row, "finalCategoryName");
    r.finalFirstAssetName = optText(row, "finalFirstAssetName");
    r.finalSecondAssetName = optText(row, "finalSecondAssetName");
    r.finalRemark = optText(row, "finalRemark");
    r.errorMessage = optText(row, "errorMessage");
    r.times = optText(row, "times");
    return r;
}

// Writes every field under the key fromDb reads, with null for those that are unset. Readers of
// the map therefore have to check the type and not only whether the key exists.
Json OcrAutoBillLog::toDbJson() const
{
    return Json { { "id", toStd(id) }, { "userId", toStd(userId) }, { "bookId", bookId },
        { "billId", billId ? Json(*billId) : Json() }, { "requestId", textJson(requestId) },
        { "createTime", createTime }, { "matchingMode", toStd(matchingMode) },
        { "ocrText", textJson(ocrText) }, { "filteredOcrText", textJson(filteredOcrText) },
        { "aiRequestCategories", textJson(aiRequestCategories) },
        { "aiRequestAssets", textJson(aiRequestAssets) }, { "recognitionData", textJson(recognitionData) },
        { "finalAmount", finalAmount ? Json(*finalAmount) : Json() },
        { "finalCategoryName", textJson(finalCategoryName) },
        { "finalFirstAssetName", textJson(finalFirstAssetName) },
        { "finalSecondAssetName", textJson(finalSecondAssetName) }, { "finalRemark", textJson(finalRemark) },
        { "errorMessage", textJson(errorMessage) }, { "times", textJson(times) } };
}

// The record's own text wins, even when it is empty. For entries made by combine the map mirrors
// the record, so the second look only matters for entries put together in another way.
QString CombinedAutoBillLog::errorMessage() const
{
    if (log.errorMessage)
        return *log.errorMessage;
    if (map.contains("errorMessage") && map["errorMessage"].is_string())
        return fromStd(map["errorMessage"].get<std::string>());
    return QString();
}

std::optional<double> CombinedAutoBillLog::finalAmount() const
{
    return map.contains("finalAmount") ? MatchScoreCalculator::numberOf(map["finalAmount"]) : std::nullopt;
}

std::optional<QString> CombinedAutoBillLog::finalCategoryName() const
{
    if (map.contains("finalCategoryName") && map["finalCategoryName"].is_string())
        return fromStd(map["finalCategoryName"].get<std::string>());
    return std::nullopt;
}

// The matching mode goes first: an "ai" log shows "AI" even when it has an error text. Other logs
// get a badge only with an error text, and "超时" inside that text picks the timeout wording.
QString CombinedAutoBillLog::badge() const
{
    if (isAi())
        return QStringLiteral("AI");
    if (isAiFallback())
        return errorMessage().contains(QStringLiteral("超时")) ? QStringLiteral("AI超时")
                                                               : QStringLiteral("AI降级");
    return QString();
}

// One of the two values is enough. With a category and no amount the line reads "¥ 餐饮".
std::optional<QString> CombinedAutoBillLog::amountLine() const
{
    const auto amount = finalAmount();
    const auto category = finalCategoryName();
    if (!amount && !category)
        return std::nullopt;
    return QStringLiteral("¥") + (amount ? QString::number(*amount, 'f', 2) : QString()) + QLatin1Char(' ')
        + category.value_or(QString());
}

// Without an error text there is no line, even for a log that has no bill. An error on a log with
// a bill id of 1 or more is shown without the prefix.
std::optional<QString> CombinedAutoBillLog::errorLine() const
{
    const QString e = errorMessage();
    if (e.isEmpty())
        return std::nullopt;
    return isFailed() ? QStringLiteral("失败：") + e : e;
}

std::vector<CombinedAutoBillLog> OcrAutoBillLogReader::combine(const std::vector<Json> &rows)
{
    std::vector<CombinedAutoBillLog> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        try {
            OcrAutoBillLog log = OcrAutoBillLog::fromDb(row);
            // The map has to be built before the next line moves the record away.
            Json map = log.toDbJson();
            out.push_back({ std::move(log), std::move(map) });
        } catch (const std::exception &e) {
            // One unreadable row costs only itself.
            logw(QStringLiteral("AutoBillLogPage(OCR): 跳过无法读取的日志: ") + QString::fromUtf8(e.what()));
        }
    }
    return out;
}
