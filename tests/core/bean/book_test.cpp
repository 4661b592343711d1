/*
 * Pins reading, writing, ownership, covers and default naming of a book. JSON read by fromJson()
 * is mostly compared with what toJson() gives back, since some values change form on the way: the
 * configuration is written as text, members are not written, and a default name becomes null.
 * Cover addresses come from host providers, and default names from the language loaded at that
 * moment. Both are shared state, so the fixture installs the providers before each test and resets
 * them, with the language, afterwards.
 */
#include "bean/book.h"
#include "common/json/json_field.h"
#include "common/rules/default_book_name.h"
#include "support/json_text.h"

#include "bean/resource_hosts.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"
#include "record_env.h"

namespace {

class BookTest : public RecordEnv {
protected:
    void SetUp() override
    {
        // The base environment is set up first and torn down last, so the providers exist only
        // while it does.
        RecordEnv::SetUp();
        ResourceHosts::setResUrlProvider([](const QString &path) { return "https://res.test/" + path; });
        ResourceHosts::setPublicImageHostProvider([] { return QStringLiteral("http://pub.test/"); });
    }
    void TearDown() override
    {
        ResourceHosts::setResUrlProvider(nullptr);
        ResourceHosts::setPublicImageHostProvider(nullptr);
        // One test loads other languages, and the loaded one is global. Going back to English
        // keeps later tests that expect English names independent of the order they run in.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordEnv::TearDown();
    }
};

TEST_F(BookTest, ReaderDefaultsAndAbsentValues)
{
    const auto b = Book::fromJson(j(R"({"bookid":1734567890123456789,"userid":"u1","name":"Home"})"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bookId, 1734567890123456789LL);
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(b->membercount, 1);
    EXPECT_EQ(b->createtimeInSec, 0);
    EXPECT_FALSE(b->sort); // absent when read without it, 0 when built
    EXPECT_EQ(Book(5, "u").sort, 0);
    EXPECT_FALSE(b->config);
    EXPECT_FALSE(b->members);

    // Null and an empty object mean there is no book and give an empty result. Content that lacks
    // a required key is an error instead and throws, as the next test checks.
    EXPECT_FALSE(Book::fromJson(Json()));
    EXPECT_FALSE(Book::fromJson(Json::object()));
}

TEST_F(BookTest, RequiredKeysMustHaveTheirKind)
{
    for (const char *text : { R"({"userid":"u1"})", R"({"bookid":3})", R"({"bookid":"3","userid":"u1"})",
             R"({"bookid":3,"userid":7})" })
        EXPECT_THROW(Book::fromJson(j(text)), JsonFormatError) << text;
}

TEST_F(BookTest, WriterOrderConfigAsTextAndRoundTrip)
{
    Book b(12, "u1");
    b.name = "Trip";
    b.cover = "--";
    b.createtimeInSec = 1700000000;
    b.type = 3;
    b.typeName = "Travel";
    b.memberId = "u9";
    b.members = QList<BookMember> { BookMember(12, "Ann", "u9") };
    // An unset configuration is written as the four-letter text "null", not as a JSON null. The
    // member list set above does not appear in the output.
    EXPECT_EQ(b.toJson().dump(),
        R"({"bookid":12,"userid":"u1","name":"Trip","cover":"--","createtime":1700000000,"sort":0,"type":3,)"
        R"("visible":1,"membercount":1,"typename":"Travel","memberid":"u9","config":"null"})");

    b.config = BookConfig(QStringLiteral("m5"));
    const Json out = b.toJson();
    // This compares with a JSON string: the configuration is serialized on its own and its text
    // stored as the value, so a reader has to parse it a second time.
    EXPECT_EQ(out["config"], R"({"range":"m5"})");
    const auto back = Book::fromJson(out);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->config);
    EXPECT_EQ(back->config->startDay, 5);
    EXPECT_EQ(back->toJson(), out);
    EXPECT_FALSE(back->members); // never written, so never read back
}

TEST_F(BookTest, ConfigFormsThatGiveNoConfiguration)
{
    // Text null, an empty list, a range that is cleared: all write back as "null".
    for (const char *text : { R"({"bookid":1,"userid":"u","config":"null"})",
             R"({"bookid":1,"userid":"u","config":[]})", R"({"bookid":1,"userid":"u","config":null})",
             R"({"bookid":1,"userid":"u","config":{"range":"w"}})",
             R"({"bookid":1,"userid":"u","config":"{\"range\":\"\"}"})" }) {
        const auto b = Book::fromJson(j(text));
        ASSERT_TRUE(b) << text;
        // A range that could not be read may leave either no configuration or one without a range,
        // and the check accepts both. Code using a book has to test both levels too.
        EXPECT_FALSE(b->config && b->config->range) << text;
        EXPECT_EQ(b->toJson()["config"], "null") << text;
    }
    // The reader takes the configuration as a nested object as well as in the text form the writer
    // produces.
    const auto obj = Book::fromJson(j(R"({"bookid":1,"userid":"u","config":{"range":"y"}})"));
    ASSERT_TRUE(obj && obj->config);
    EXPECT_EQ(obj->config->range, "y");
    EXPECT_THROW(Book::fromJson(j(R"({"bookid":1,"userid":"u","config":"not json"})")), JsonFormatError);
}

TEST_F(BookTest, MembersAreReadOnlyWhenTheKeyIsPresent)
{
    // Null and empty elements are skipped, so four entries give two members, in their original
    // order.
    const auto b
        = Book::fromJson(j(R"({"bookid":12,"userid":"u1","members":[)"
                           R"({"bookid":12,"id":"u7","name":"Ann"},null,{},{"bookid":12,"id":"u8"}]})"));
    ASSERT_TRUE(b && b->members);
    ASSERT_EQ(b->members->size(), 2);
    EXPECT_EQ(b->members->at(0).pkey, "12u7");
    EXPECT_EQ(b->members->at(1).id, "u8");

    // A null list gives a list that is present but empty, unlike a missing key, which leaves
    // members unset.
    const auto nullList = Book::fromJson(j(R"({"bookid":12,"userid":"u1","members":null})"));
    ASSERT_TRUE(nullList && nullList->members);
    EXPECT_TRUE(nullList->members->isEmpty());
}

TEST_F(BookTest, OwnershipTests)
{
    // The signed-in user is u1. The three books cover owning, being the member named in memberId,
    // and having no part in the book.
    Book owned(1, "u1");
    Book shared(2, "u2");
    shared.memberId = "u1";
    Book foreign(3, "u3");
    foreign.memberId = "u4";

    EXPECT_TRUE(owned.isOwner());
    EXPECT_FALSE(owned.isMember());
    EXPECT_FALSE(shared.isOwner());
    EXPECT_TRUE(shared.isMember());
    // canUser() accepts the member as well as the owner, so u1 and u2 both pass for the shared
    // book.
    EXPECT_TRUE(shared.canUser("u1"));
    EXPECT_TRUE(shared.canUser("u2"));
    EXPECT_FALSE(foreign.canUser("u1"));
    EXPECT_FALSE(foreign.isMember());
    EXPECT_TRUE(foreign.isBookOwner("u3"));

    // This comes last because the checks above need u1 signed in. With nobody signed in, a book
    // with an empty user id counts as owned, so the default book is usable without an account.
    setLoginUser(QString());
    Book anonymous(-1, "");
    EXPECT_TRUE(anonymous.isOwner());
    EXPECT_FALSE(anonymous.isMember());
}

TEST_F(BookTest, CoversAndDefaultBook)
{
    Book b(1, "u1");
    EXPECT_EQ(b.getCover(), Book::DEFAULT_COVER());
    // An empty cover falls back to the default just as an unset one does.
    b.cover = "";
    EXPECT_EQ(b.getCover(), Book::DEFAULT_COVER());
    EXPECT_FALSE(b.isPureCover());
    EXPECT_TRUE(Book::DEFAULT_COVER().startsWith("https://res.test/headerimages2/"));
    EXPECT_TRUE(Book::DEFAULT_COVER().endsWith("!headerimages2"));
    EXPECT_EQ(Book::CUSTOM_COVER_BG(), "https://res.test/custom_book_cover.jpg!headerimages2");
    // Covers built from a stored key use the public image host, while the default and custom
    // backgrounds use the resource provider. The suffix after the exclamation mark differs as
    // well.
    EXPECT_EQ(Book::buildCoverImageUrl("cv/ab12"), "http://pub.test/cv/ab12!headimages");
    for (const char *pure : { "--", "-" }) {
        b.cover = pure;
        EXPECT_TRUE(b.isPureCover()) << pure;
    }

    const Book d = Book::newDefaultBook();
    EXPECT_EQ(d.bookId, -1);
    EXPECT_EQ(d.userid, "u1");
    EXPECT_EQ(d.name, "Initial Book");
    EXPECT_EQ(d.typeName, "Daily Book");
    EXPECT_EQ(d.cover, Book::DEFAULT_COVER());
    EXPECT_EQ(d.visible, 1);
    EXPECT_TRUE(d.isVisible());
}

// The server answers the default book without a name until its user names
// it: it reads in the interface's language of the moment, and a stored row
// keeps no language's name, so a later language shows its own.
TEST_F(BookTest, TheDefaultBooksOwnNameFollowsTheLanguage)
{
    const Json unnamed = j(R"({"bookid":-1,"userid":"u1","name":null,"cover":null,"createtime":1700000000})");
    // The language has to be loaded before the book is read, because the missing name is filled in
    // during reading and not when it is shown.
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    const auto zh = Book::fromJson(unnamed);
    ASSERT_TRUE(zh);
    EXPECT_EQ(zh->name, QStringLiteral("初始账本"));
    EXPECT_EQ(zh->cover, Book::DEFAULT_COVER());
    EXPECT_EQ(zh->createtimeInSec, 1700000000);
    // Writing turns the filled-in name back into null. That is why the same row, read again after
    // the switch to English, gives the English name.
    const Json row = zh->toJson();
    EXPECT_TRUE(row["name"].is_null());
    S::load(AppLocale::of("en", QStringLiteral("US")));
    EXPECT_EQ(Book::fromJson(row)->name, QStringLiteral("Initial Book"));
    EXPECT_EQ(
        Book::fromJson(j(R"({"bookid":-1,"userid":"u1","name":""})"))->name, QStringLiteral("Initial Book"));

    // A name she chose stays hers in every language; other books keep what they have.
    const auto named = Book::fromJson(j(R"({"bookid":-1,"userid":"u1","name":"Household"})"));
    EXPECT_EQ(named->name, QStringLiteral("Household"));
    EXPECT_EQ(named->toJson()["name"], "Household");
    const auto other = Book::fromJson(j(R"({"bookid":5,"userid":"u1","name":null})"));
    EXPECT_FALSE(other->name);
    EXPECT_FALSE(other->cover);

    // The default name of every language is no name of hers, here and on
    // the server alike: one shown in Chinese and saved after a switch to
    // English stays unnamed.
    for (const auto &[language, region] :
        { std::pair { "zh", "CN" }, { "zh", "TW" }, { "zh", "HK" }, { "en", "US" } }) {
        S::load(AppLocale::of(language, QString::fromLatin1(region)));
        EXPECT_TRUE(DefaultBookName::isUnchosen(S::book_default_name())) << language << "_" << region;
    }
    // The loop ends with English loaded, so the Chinese name is recognized as a default even
    // though it is not the current language's.
    Book shownInChinese = *named;
    shownInChinese.name = QStringLiteral("初始账本");
    EXPECT_TRUE(shownInChinese.toJson()["name"].is_null());
}

TEST_F(BookTest, CoverRatioByColumnsAndOrientation)
{
    // For one column the ratio depends on the size, 4 in the wide view and about 2.48 in the tall
    // one. The cases with two and three columns both expect 2.
    EXPECT_DOUBLE_EQ(Book::getBookRatio(QSizeF(1200, 700), 1), 4);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(QSizeF(400, 800), 1), 2.4785714285714286);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(QSizeF(1200, 700), 2), 2);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(QSizeF(400, 800), 3), 2);
}

TEST_F(BookTest, LogText)
{
    Book b(7, "u1");
    b.name = "Home";
    // Unset values print as null, and a configuration prints only its range text, not its JSON.
    EXPECT_EQ(b.toString(), "bookid=7; name=Home; config=null; cover=null");
    b.config = BookConfig(QStringLiteral("q"));
    b.cover = "--";
    EXPECT_EQ(b.toString(), "bookid=7; name=Home; config=q; cover=--");
}

} // namespace
