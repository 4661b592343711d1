// The compiled-in catalogues against the key set: every key a screen asks for
// has a text in every locale, the glossary terms are written one way, and the
// Chinese texts carry no stray English. The texts come from S's generated
// tables, so this checks what the program shows, written texts merged in.
#include "common/json/json.h"
#include "core/l10n/message_tables.h"
#include "generated/l10n/s.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <fstream>
#include <set>
#include <string>

namespace {

// Catalogues whose written texts are not complete yet (zh_TW and zh_HK are
// written on another branch). Their checks run only with
// DOVANE_L10N_COVERAGE_ALL=1; drop a locale from this list once its texts are
// complete, so its checks always run.
const std::set<std::string> kStillBeingWritten = {};

bool checked(const std::string &locale)
{
    return !kStillBeingWritten.count(locale) || qEnvironmentVariableIntValue("DOVANE_L10N_COVERAGE_ALL") == 1;
}

Json readL10nFile(const std::string &name)
{
    std::ifstream in(std::string(DOVANE_L10N_DIR) + "/" + name, std::ios::binary);
    if (!in)
        return Json();
    return Json::parse(in, nullptr, false);
}

struct LocaleInfo {
    std::string name;
    CatalogueId id;
};

const LocaleInfo kLocales[] = {
    { "en", CatalogueId::En },
    { "zh_CN", CatalogueId::ZhCN },
    { "zh_TW", CatalogueId::ZhTW },
    { "zh_HK", CatalogueId::ZhHK },
};

const Message *catalogueEntry(CatalogueId catalogue, const std::string &key)
{
    const MessageTables &t = S::tables();
    const int id = messageKeyId(t, QString::fromStdString(key));
    if (id < 0)
        return nullptr;
    const Message &m = t.catalogues[static_cast<int>(catalogue)][id];
    return m.present ? &m : nullptr;
}

// A catalogue text with its placeholders left as "{n}".
QString templateText(const Message &m, int argCount)
{
    QStringList args;
    for (int i = 0; i < argCount; ++i)
        args << QStringLiteral("{%1}").arg(i);
    return fillMessage(m, args.isEmpty() ? nullptr : args.constData(), argCount);
}

int argCount(const std::string &key)
{
    const MessageTables &t = S::tables();
    return t.argCounts[messageKeyId(t, QString::fromStdString(key))];
}

// Keys that the screens ask for but that a catalogue deliberately lacks, so
// that the screen shows the English default there.
bool deliberatelyMissing(const std::string &locale, const std::string &key)
{
    // Only English has the toast of a repeat task saved without a cycle.
    if (key == "repeattask_repeat_error")
        return locale != "en";
    // The traditional catalogues carry nothing of the gallery of all bill images.
    if (key.rfind("bill_image_gallery_", 0) == 0)
        return locale == "zh_TW" || locale == "zh_HK";
    return false;
}

class CatalogueCoverageTest : public ::testing::TestWithParam<LocaleInfo> {
protected:
    void SetUp() override
    {
        keys = readL10nFile("keys.json");
        ASSERT_TRUE(keys.is_object()) << "keys.json not readable under " << DOVANE_L10N_DIR;
        ASSERT_EQ(static_cast<int>(keys.size()), S::keyCount);
    }
    Json keys;
};

TEST_P(CatalogueCoverageTest, EveryRequestedKeyHasItsText)
{
    const LocaleInfo &locale = GetParam();
    if (!checked(locale.name))
        GTEST_SKIP() << locale.name
                     << ": texts still being written (set DOVANE_L10N_COVERAGE_ALL=1 to check)";
    QStringList missing;
    QStringList presentButDeliberatelyMissing;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it.value().value("unused", false))
            continue;
        const bool has = catalogueEntry(locale.id, it.key()) != nullptr;
        if (deliberatelyMissing(locale.name, it.key())) {
            if (has)
                presentButDeliberatelyMissing << QString::fromStdString(it.key());
        } else if (!has) {
            missing << QString::fromStdString(it.key());
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << locale.name << " lacks " << missing.size()
                                   << " requested key(s): " << missing.mid(0, 40).join(", ").toStdString();
    EXPECT_TRUE(presentButDeliberatelyMissing.isEmpty())
        << locale.name
        << " must show the English default for: " << presentButDeliberatelyMissing.join(", ").toStdString();
}

TEST_P(CatalogueCoverageTest, ChineseTextsHoldNoStrayEnglish)
{
    const LocaleInfo &locale = GetParam();
    if (locale.name == "en")
        GTEST_SKIP() << "English catalogue";
    if (!checked(locale.name))
        GTEST_SKIP() << locale.name
                     << ": texts still being written (set DOVANE_L10N_COVERAGE_ALL=1 to check)";
    // Product, platform, file-format and feature names, units, and the letters
    // that some labels show unchanged (X年Y月, 每N天).
    static const QSet<QString> allowed = {
        "Dovane",
        "DovaneHD",
        "http",
        "https",
        "VoraZura",
        "Auto",
        "V1",
        "App",
        "AppStore",
        "Apple",
        "AppleID",
        "iOS",
        "iPad",
        "iPhone",
        "Mac",
        "Android",
        "Windows",
        "WebView2",
        "Action",
        "Button",
        "Shortcut",
        "QQ",
        "Excel",
        "CSV",
        "UTF",
        "XLSX",
        "ZIP",
        "GT",
        "AI",
        "ID",
        "IP",
        "HTTP",
        "HTTPS",
        "API",
        "Token",
        "CNY",
        "MB",
        "KB",
        "GB",
        "X",
        "Y",
        "N",
        "Store",
        "ICP",
        "Face",
        "USD",
        "FPS",
        // A certificate's fingerprint and the files a person picks or reads.
        "SHA",
        "pem",
        "crt",
        "cer",
        "der",
        "outbox",
        "txt",
        // The security code on a card's back is known by these letters.
        "CVV",
    };
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    static const QRegularExpression placeholder(QStringLiteral("\\{\\d+\\}"));
    QStringList stray;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const Message *m = catalogueEntry(locale.id, it.key());
        if (!m)
            continue;
        // Date patterns are read by the formatter, not by people.
        if (QString::fromStdString(it.key()).startsWith(QLatin1String("date_format_")))
            continue;
        const QString text = templateText(*m, argCount(it.key())).remove(placeholder);
        for (auto w = word.globalMatch(text); w.hasNext();) {
            const QString found = w.next().captured();
            if (!allowed.contains(found))
                stray << QString::fromStdString(it.key()) + ": " + found;
        }
    }
    EXPECT_TRUE(stray.isEmpty()) << locale.name << ": " << stray.mid(0, 40).join("; ").toStdString();
}

// The interface's faces are Chinese ones, which draw curly quotes and
// apostrophes full width: in English they stood apart from their words.
TEST(CatalogueEnglishTest, TextsQuoteWithStraightMarks)
{
    const MessageTables &t = S::tables();
    static const QRegularExpression curly(QStringLiteral("[\\x{2018}\\x{2019}\\x{201C}\\x{201D}]"));
    QStringList found;
    for (int i = 0; i < t.keyCount; ++i) {
        const Message &m = t.catalogues[static_cast<int>(CatalogueId::En)][i];
        if (m.present && templateText(m, t.argCounts[i]).contains(curly))
            found << QString::fromUtf8(t.keyNames[i]);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, CatalogueCoverageTest, ::testing::ValuesIn(kLocales),
    [](const ::testing::TestParamInfo<LocaleInfo> &info) { return info.param.name; });

// Each glossary term is the whole text of its key, and no other wording of it
// appears anywhere in the catalogue.
TEST(CatalogueGlossaryTest, TermsAreWrittenOneWay)
{
    const Json glossary = readL10nFile("glossary.json");
    ASSERT_TRUE(glossary.is_object() && glossary.contains("terms")) << "glossary.json not readable";
    ASSERT_FALSE(glossary["terms"].empty());
    for (const Json &term : glossary["terms"]) {
        const std::string key = term.at("key").get<std::string>();
        SCOPED_TRACE(key);
        const QString zhCN = QString::fromStdString(term.at("zh_CN").get<std::string>());
        const QString zhTW = QString::fromStdString(term.at("zh_TW").get<std::string>());
        const QString en = QString::fromStdString(term.at("en").get<std::string>());
        ASSERT_GE(messageKeyId(S::tables(), QString::fromStdString(key)), 0) << "not a key";

        if (const Message *m = catalogueEntry(CatalogueId::ZhCN, key)) {
            EXPECT_EQ(templateText(*m, 0), zhCN);
        }
        const Message *tw = checked("zh_TW") ? catalogueEntry(CatalogueId::ZhTW, key) : nullptr;
        if (tw) {
            EXPECT_EQ(templateText(*tw, 0), zhTW);
        }
        if (const Message *m = catalogueEntry(CatalogueId::En, key)) {
            EXPECT_TRUE(templateText(*m, 0).startsWith(en)) << templateText(*m, 0).toStdString();
        }

        const struct {
            CatalogueId catalogue;
            const char *field;
        } avoid[] = { { CatalogueId::ZhCN, "zh_CN_avoid" }, { CatalogueId::En, "en_avoid" } };
        for (const auto &a : avoid) {
            for (const Json &variant : term.at(a.field)) {
                const QString v = QString::fromStdString(variant.get<std::string>());
                for (int id = 0; id < S::keyCount; ++id) {
                    const Message &m = S::tables().catalogues[static_cast<int>(a.catalogue)][id];
                    if (m.present && templateText(m, S::tables().argCounts[id]).contains(v))
                        ADD_FAILURE() << S::tables().keyNames[id] << " writes " << v.toStdString() << " for "
                                      << zhCN.toStdString();
                }
            }
        }
    }
}

} // namespace
