#pragma once

#include "common/json/json.h"

#include <QString>

#include <optional>

// How a recognised bill compares with the bill finally saved.
struct MatchResult {
    bool amountMatch = false;
    bool categoryMatch = false;
    bool assetMatch = false;
    double remarkSimilarity = 0; // 0 to 1
    double overallScore = 0; // 0 to 100
    QString toString() const;
};

class MatchScoreCalculator {
public:
    static constexpr double kFieldWeight = 0.3;
    static constexpr double kRemarkWeight = 0.1;

    // From a recognition log's row map; none without any final amount,
    // category or account, or without readable recognition data.
    static std::optional<MatchResult> calculateMatchScore(const Json &log);

    // A real, an integer or a text holding a real (blanks around allowed).
    static std::optional<double> numberOf(const Json &value);
    static double remarkSimilarity(const QString &a, const QString &b);
    static int levenshtein(const QString &a, const QString &b);
};

// The recognised category name: the first non-blank text of the
// sub-category names, then the category names; trimmed.
std::optional<QString> recognizedCategoryNameFromData(const Json &data);
// The recognition data of a log as an object, or none.
std::optional<Json> recognitionDataOf(const Json &log);
