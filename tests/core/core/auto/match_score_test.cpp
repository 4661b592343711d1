#include "core/auto/match_score.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
Json logWith(Json finals, std::optional<Json> recognised)
{
    Json log = std::move(finals);
    if (recognised)
        log["recognitionData"] = dumpJson(*recognised).toStdString();
    return log;
}

struct ScoreCase {
    const char *name;
    Json finals;
    Json recognised;
    bool amount, category, asset;
    double similarity;
    double score;
};
} // namespace

// The weights: 0.3 for each final field present, 0.1 for the remark.
TEST(MatchScoreTest, WeightsAndVerdicts)
{
    const double third = 1 - 1.0 / 3;
    const ScoreCase cases[] = {
        { "amount only, both remarks empty", Json { { "finalAmount", 12.0 } }, Json { { "amount", 12.005 } },
            true, false, false, 1, 100 },
        { "amount off by two cents", Json { { "finalAmount", 12.0 } }, Json { { "amount", 12.02 } }, false,
            false, false, 1, 0.1 / 0.4 * 100 },
        { "all three match, remarks differ",
            Json { { "finalAmount", 5 }, { "finalCategoryName", "餐饮" }, { "finalFirstAssetName", "现金" },
                { "finalRemark", "x" } },
            Json { { "amount", "5" }, { "category_name", "餐饮" }, { "firstAsset_name", "现金" },
                { "remark", "yz" } },
            true, true, true, 0, 90 },
        { "remark abc against abd", Json { { "finalCategoryName", "A" }, { "finalRemark", "abd" } },
            Json { { "categoryName", "B" }, { "remark", "abc" } }, false, false, false, third,
            0.1 * third / 0.4 * 100 },
        { "sub-category wins, recognised name trimmed", Json { { "finalCategoryName", "午餐" } },
            Json { { "sub_category_name", " 午餐 " }, { "category_name", "餐饮" } }, false, true, false, 1,
            100 },
        { "blank sub-category falls through", Json { { "finalCategoryName", "餐饮" } },
            Json { { "sub_category_name", "  " }, { "subCategoryName", 3 }, { "category_name", "餐饮" } },
            false, true, false, 1, 100 },
        { "final name is not trimmed", Json { { "finalCategoryName", "餐饮 " } },
            Json { { "category_name", "餐饮" } }, false, false, false, 1, 0.1 / 0.4 * 100 },
        { "case counts", Json { { "finalFirstAssetName", "Cash" } }, Json { { "firstAsset_name", "cash" } },
            false, false, false, 1, 25 },
        { "final amount as text with blanks", Json { { "finalAmount", " 3.5 " } }, Json { { "amount", 3.5 } },
            true, false, false, 1, 100 },
    };
    for (const ScoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = MatchScoreCalculator::calculateMatchScore(logWith(c.finals, c.recognised));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->amountMatch, c.amount);
        EXPECT_EQ(r->categoryMatch, c.category);
        EXPECT_EQ(r->assetMatch, c.asset);
        EXPECT_NEAR(r->remarkSimilarity, c.similarity, 1e-9);
        EXPECT_NEAR(r->overallScore, c.score, 1e-9);
    }
}

TEST(MatchScoreTest, NoResultWithoutFinalsOrData)
{
    EXPECT_FALSE(MatchScoreCalculator::calculateMatchScore(
        logWith(Json { { "finalRemark", "x" } }, Json { { "amount", 1 } })));
    EXPECT_FALSE(MatchScoreCalculator::calculateMatchScore(Json { { "finalAmount", 1 } }));
    Json notObject { { "finalAmount", 1 }, { "recognitionData", "[1,2]" } };
    EXPECT_FALSE(MatchScoreCalculator::calculateMatchScore(notObject));
    notObject["recognitionData"] = "{broken";
    EXPECT_FALSE(MatchScoreCalculator::calculateMatchScore(notObject));
}

TEST(MatchScoreTest, RemarkSimilarity)
{
    EXPECT_EQ(MatchScoreCalculator::remarkSimilarity(QString(), QString()), 1);
    EXPECT_EQ(MatchScoreCalculator::remarkSimilarity(QString(), QStringLiteral("x")), 0);
    EXPECT_EQ(MatchScoreCalculator::levenshtein(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_NEAR(MatchScoreCalculator::remarkSimilarity(QStringLiteral("咖啡"), QStringLiteral("咖啡店")),
        1 - 1.0 / 3, 1e-12);
}
