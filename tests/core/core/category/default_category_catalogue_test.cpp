/*
 * Pins the default category catalogue from locale tag to finished category trees. A tag first
 * picks one of three languages, then the shipped JSON is built in each of them and its links, ids,
 * fallbacks and packaged icons are checked. Small hand-written catalogues then cover the English
 * fallback for missing translations and the shapes that must throw. Ids come from a counter passed
 * in by the test, so the builder needs no database here.
 */
#include "common/catalogue/default_category_catalogue.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

using Language = DefaultCategoryCatalogue::Language;

// The count sits behind a shared_ptr because std::function copies its target: copies share one
// count and never repeat an id. counter(1000) gives 1000, 1001, 1002.
std::function<qint64()> counter(qint64 first)
{
    auto next = std::make_shared<qint64>(first);
    return [next] { return (*next)++; };
}

TEST(DefaultCategoryCatalogueTest, LanguageOfLocaleTags)
{
    // Script or region decides between the two Chinese forms, with underscore or hyphen as
    // separator; plain zh counts as simplified, and other languages such as ja_JP get English.
    const struct {
        const char *tag;
        Language language;
    } cases[] = {
        { "zh_CN", Language::SimplifiedChinese },
        { "zh", Language::SimplifiedChinese },
        { "zh_Hans_CN", Language::SimplifiedChinese },
        { "zh_TW", Language::TraditionalChinese },
        { "zh-HK", Language::TraditionalChinese },
        { "zh_Hant", Language::TraditionalChinese },
        { "zh_MO", Language::TraditionalChinese },
        { "en", Language::English },
        { "en_US", Language::English },
        { "ja_JP", Language::English },
        { "", Language::English },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefaultCategoryCatalogue::languageOf(QString::fromLatin1(c.tag)), c.language) << c.tag;
}

// The shipped file in every language: two levels linked by id, ids unique,
// one fallback of each type that the bill's default lookup finds.
TEST(DefaultCategoryCatalogueTest, ShippedCatalogueGivesLinkedTreesInEveryLanguage)
{
    const Json catalogue = DefaultCategoryCatalogue::shipped();
    // A discarded value means the file did not parse, and nothing below could be built from it.
    ASSERT_FALSE(catalogue.is_discarded());
    for (Language language :
        { Language::SimplifiedChinese, Language::TraditionalChinese, Language::English }) {
        const std::vector<Category> all = DefaultCategoryCatalogue::buildAll(
            catalogue, language, QStringLiteral("u10001"), -1, counter(1000));
        QSet<qint64> ids;
        // Indexed by category type: 0 is expense, 1 is income.
        int fallbacks[2] = { 0, 0 };
        int children = 0;
        for (const Category &root : all) {
            ASSERT_TRUE(root.id && root.name && !root.name->isEmpty());
            ids.insert(*root.id);
            EXPECT_EQ(root.level, 1);
            EXPECT_EQ(root.parentId, -1);
            EXPECT_EQ(root.bookId, -1);
            EXPECT_EQ(root.userid, QStringLiteral("u10001"));
            // The builder turns "fallback": true into editable 0, so this counts the fallbacks.
            if (root.editable == 0)
                ++fallbacks[root.type];
            // Packaged, so the grid draws it with no server to download it from.
            ASSERT_TRUE(root.icon && root.icon->startsWith(QLatin1String("assets/")))
                << root.name->toStdString();
            // mid(7) drops the seven characters of "assets/", so "assets/a.png" is looked up as
            // ":/a.png" in the Qt resources.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + root.icon->mid(7))) << root.icon->toStdString();
            for (const Category &sub : root.subList.value_or(QList<Category> {})) {
                ++children;
                ids.insert(*sub.id);
                EXPECT_EQ(sub.parentId, root.id);
                EXPECT_EQ(sub.level, 2);
                EXPECT_EQ(sub.type, root.type);
                EXPECT_EQ(sub.editable, 1);
                EXPECT_TRUE(sub.name && !sub.name->isEmpty());
            }
        }
        EXPECT_EQ(fallbacks[0], 1);
        EXPECT_EQ(fallbacks[1], 1);
        EXPECT_GT(children, 0);
        // The set drops duplicates, so its size equals roots plus children only if no id was given
        // twice.
        EXPECT_EQ(ids.size(), qsizetype(all.size()) + children);
    }
    const auto names = [&](Language language) {
        QStringList out;
        for (const Category &c : DefaultCategoryCatalogue::build(catalogue, 0, language, {}, -1, counter(1)))
            out << *c.name;
        return out;
    };
    EXPECT_EQ(names(Language::SimplifiedChinese).value(0), QStringLiteral("餐饮"));
    EXPECT_EQ(names(Language::TraditionalChinese).value(0), QStringLiteral("餐飲"));
    EXPECT_EQ(names(Language::English).value(0), QStringLiteral("Food & drink"));
}

TEST(DefaultCategoryCatalogueTest, MissingTranslationFallsBackToEnglishAndBadShapesAreRefused)
{
    // Neither entry has a zh_CN name, so asking for simplified Chinese must give the en text.
    const Json good
        = Json::parse(R"({"expense":[{"name":{"en":"Food"}},{"name":{"en":"Other"},"fallback":true}],
        "income":[{"name":{"en":"Other"},"fallback":true}]})");
    const auto roots
        = DefaultCategoryCatalogue::build(good, 0, Language::SimplifiedChinese, {}, 3, counter(1));
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].name, QStringLiteral("Food"));
    EXPECT_EQ(roots[1].editable, 0);
    // Sort counts from zero in file order, so the second entry gets 1.
    EXPECT_EQ(roots[1].sort, 1);

    // Every text is well-formed JSON, so the refusal comes from build itself. Two fallbacks are as
    // wrong as none, and the last text fails because type 0 needs an expense list.
    const char *bad[] = {
        R"({"expense":[{"name":{"en":"Food"}}]})", // no fallback
        R"({"expense":[{"name":{"en":"A"},"fallback":true},{"name":{"en":"B"},"fallback":true}]})",
        R"({"expense":[{"name":{"zh_CN":""},"fallback":true}]})", // no name
        R"({"expense":[{"name":"Food","fallback":true}]})",
        R"({"expense":[{"name":{"en":"A"},"sub":{},"fallback":true}]})",
        R"({"income":[]})",
    };
    for (const char *text : bad)
        EXPECT_THROW(
            DefaultCategoryCatalogue::build(Json::parse(text), 0, Language::English, {}, -1, counter(1)),
            JsonFormatError)
            << text;
}

} // namespace
