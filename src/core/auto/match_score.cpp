/*
 * Rates how closely a recognised bill agrees with the bill finally saved. calculateMatchScore
 * takes the final values from the log row, parses the recognition text stored inside that same
 * row, compares the two sides field by field and weighs the outcome into a percentage. The helpers
 * answer a missing or mistyped value with an empty optional instead of throwing, so an incomplete
 * log gives a lower score or none. Nothing here keeps state between calls.
 */
#include "core/auto/match_score.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
std::optional<QString> textAt(const Json &map, const char *key)
{
    if (!map.is_object() || !map.contains(key) || !map[key].is_string())
        return std::nullopt;
    return fromStd(map[key].get<std::string>());
}
} // namespace

QString MatchResult::toString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral(
        "MatchResult{amountMatch: %1, categoryMatch: %2, assetMatch: %3, remarkSimilarity: %4, "
        "overallScore: %5}")
        .arg(b(amountMatch), b(categoryMatch), b(assetMatch), QString::number(remarkSimilarity),
            QString::number(overallScore));
}

std::optional<double> MatchScoreCalculator::numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = fromStd(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<QString> recognizedCategoryNameFromData(const Json &data)
{
    for (const char *key : { "sub_category_name", "subCategoryName", "category_name", "categoryName" }) {
        const auto text = textAt(data, key);
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return std::nullopt;
}

std::optional<Json> recognitionDataOf(const Json &log)
{
    const auto text = textAt(log, "recognitionData");
    if (!text)
        return std::nullopt;
    const Json data = parseJsonOrDiscarded(*text);
    if (!data.is_object())
        return std::nullopt;
    return data;
}

// Edit distance kept in two rows instead of a full table: prev belongs to the first i - 1
// characters of a, cur to the first i. "abc" against "abd" gives 1.
int MatchScoreCalculator::levenshtein(const QString &a, const QString &b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    std::vector<int> prev(m + 1), cur(m + 1);
    for (int j = 0; j <= m; ++j)
        prev[j] = j;
    for (int i = 1; i <= n; ++i) {
        cur[0] = i;
        for (int j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            cur[j] = std::min({ prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost });
        }
        // The finished row becomes prev, which is why the result is read from there. With an empty
        // a the loop never runs and prev[m] is still m.
        std::swap(prev, cur);
    }
    return prev[m];
}

double MatchScoreCalculator::remarkSimilarity(const QString &a, const QString &b)
{
    if (a.isEmpty() && b.isEmpty())
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // The distance cannot exceed the longer length, so the result stays within 0 and 1. The early
    // returns also keep 0 ÷ 0 out.
    return 1.0 - double(levenshtein(a, b)) / double(std::max(a.size(), b.size()));
}

std::optional<MatchResult> MatchScoreCalculator::calculateMatchScore(const Json &log)
{
    if (!log.is_object())
        return std::nullopt;
    const std::optional<double> finalAmount
        = log.contains("finalAmount") ? numberOf(log["finalAmount"]) : std::nullopt;
    const auto finalCategory = textAt(log, "finalCategoryName");
    const auto finalAsset = textAt(log, "finalFirstAssetName");
    const auto finalRemark = textAt(log, "finalRemark");
    if (!finalAmount && !finalCategory && !finalAsset)
        return std::nullopt;
    const std::optional<Json> data = recognitionDataOf(log);
    if (!data)
        return std::nullopt;
    const std::optional<double> amount
        = data->contains("amount") ? numberOf((*data)["amount"]) : std::nullopt;
    const auto category = recognizedCategoryNameFromData(*data);
    const auto asset = textAt(*data, "firstAsset_name");
    const auto remark = textAt(*data, "remark");

    MatchResult r;
    r.amountMatch = amount && finalAmount && std::fabs(*amount - *finalAmount) < 0.01;
    r.categoryMatch = category && finalCategory && *category == *finalCategory;
    r.assetMatch = asset && finalAsset && *asset == *finalAsset;
    r.remarkSimilarity = remarkSimilarity(remark.value_or(QString()), finalRemark.value_or(QString()));

    // Only fields with a final value join the divisor, so an absent one costs nothing. With amount
    // matching, category differing, no final account and remark similarity 0.5, weights are 0.7,
    // earned is 0.35 and the score is 50.
    double weights = kRemarkWeight;
    double earned = kRemarkWeight * r.remarkSimilarity;
    const std::pair<bool, bool> fields[] = { { finalAmount.has_value(), r.amountMatch },
        { finalCategory.has_value(), r.categoryMatch }, { finalAsset.has_value(), r.assetMatch } };
    for (const auto &[present, match] : fields) {
        if (!present)
            continue;
        weights += kFieldWeight;
        if (match)
            earned += kFieldWeight;
    }
    r.overallScore = weights > 0 ? earned / weights * 100 : 0;
    return r;
}
