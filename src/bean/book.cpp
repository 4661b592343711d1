/*
 * Converts a book to and from its JSON map, tells whether the signed-in user owns or joined it,
 * and works out the cover to draw. Reading and writing are not mirror images for book -1: fromJson
 * fills a missing name with localized text, and toJson writes an unchosen name as null again. The
 * ownership checks ask recordLoginUserId() at each call, so the same book may answer differently
 * after another sign-in.
 */
#include "bean/book.h"

#include "bean/resource_hosts.h"
#include "common/json/json_field.h"
#include "common/records/record_services.h"
#include "common/rules/default_book_name.h"
#include "generated/l10n/s/book.h"
#include "responsive/responsive.h"

#include <QUrl>

namespace {

constexpr const char *kRecord = "Book";

// An absent value prints as null, while an empty text prints as nothing, so a log tells the two
// apart.
QString textOrNull(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("null");
}

} // namespace

Book::Book(qint64 bookId_, QString userid_)
    : bookId(bookId_)
    , userid(std::move(userid_))
{
}

std::optional<Book> Book::fromJson(const Json &map)
{
    if (!map.is_object() || map.empty())
        return std::nullopt;
    Book b(reqInt(map, "bookid", kRecord), reqText(map, "userid", kRecord));
    b.name = optText(map, "name", kRecord);
    b.cover = optText(map, "cover", kRecord);
    b.createtimeInSec = optInt(map, "createtime", kRecord, Leniency::Tolerant).value_or(0);
    // Replaces the member's initial 0, so an absent or null "sort" ends as none and not as 0.
    b.sort = map.contains("sort") && !map["sort"].is_null()
        ? std::optional<int>(parseAsInt<int>(map["sort"], 0))
        : std::nullopt;
    b.type = map.contains("type") && !map["type"].is_null()
        ? std::optional<int>(parseAsInt<int>(map["type"], 0))
        : std::nullopt;
    // Without the key the book counts as shown, since isVisible() tests for exactly 1.
    b.visible = optInt<int>(map, "visible", kRecord, Leniency::Tolerant).value_or(1);
    b.membercount = optInt<int>(map, "membercount", kRecord, Leniency::Tolerant).value_or(1);
    b.typeName = optText(map, "typename", kRecord);
    b.memberId = optText(map, "memberid", kRecord);
    if (map.contains("config"))
        b.config = BookConfig::fromJson(string_to_map(map["config"]));
    if (b.bookId == -1) {
        // The default book without a name or cover of the user's shows the
        // app's own, in the interface's language of the moment.
        if (!b.name || b.name->isEmpty())
            b.name = S::book_default_name();
        if (!b.cover || b.cover->isEmpty())
            b.cover = DEFAULT_COVER();
        if (!b.typeName || b.typeName->isEmpty())
            b.typeName = S::book_type_richang();
    }
    // Without the key the list stays none; a value that is not an array gives an empty list. Null
    // or empty entries are skipped, but an entry lacking its id throws and the whole book fails to
    // read.
    if (map.contains("members")) {
        QList<BookMember> list;
        const Json &members = map["members"];
        if (members.is_array())
            for (const Json &m : members)
                if (auto member = BookMember::fromJson(m))
                    list << *member;
        b.members = list;
    }
    return b;
}

Json Book::toJson() const
{
    Json j = Json::object();
    j["bookid"] = bookId;
    j["userid"] = toStd(userid);
    // The default book's own name is kept as none, so it follows the language.
    j["name"] = bookId == -1 && DefaultBookName::isUnchosen(name.value_or(QString())) ? Json(nullptr)
                                                                                      : jsonOf(name);
    j["cover"] = jsonOf(cover);
    j["createtime"] = createtimeInSec;
    j["sort"] = jsonOf(sort);
    j["type"] = jsonOf(type);
    j["visible"] = visible;
    j["membercount"] = membercount;
    j["typename"] = jsonOf(typeName);
    j["memberid"] = jsonOf(memberId);
    // The value is a text holding JSON, not a nested object: range "m5" is stored as
    // {"range":"m5"} in a string. A configuration without a range also ends as "null", because its
    // own toJson() returns null.
    j["config"] = (config ? config->toJson() : Json(nullptr)).dump();
    return j;
}

bool Book::isOwner() const
{
    return recordLoginUserId() == userid;
}

// Ownership is tested first, so an owner whose id also stands in memberId is not reported as a
// member.
bool Book::isMember() const
{
    return !isOwner() && memberId == recordLoginUserId();
}

QString Book::getCover() const
{
    return cover && !cover->isEmpty() ? coverAddress(*cover) : DEFAULT_COVER();
}

QString Book::coverAddress(const QString &cover)
{
    // The exceptions come first because anything left is taken for a storage key: "covers/a.png"
    // becomes the image host, the key and "!headimages". An empty text comes back empty; the
    // fallback to the default picture lies in getCover().
    if (cover.isEmpty() || cover.startsWith(QLatin1Char('-')) || cover.startsWith(QLatin1String("assets/"))
        || cover.startsWith(QLatin1Char(':')) || cover.contains(QLatin1String("://")))
        return cover;
    return buildCoverImageUrl(cover);
}

QString Book::packagedCoverOf(const QString &address)
{
    // The image style follows the path after "!".
    const QString path = QUrl(address).path().section(QLatin1Char('!'), 0, 0);
    // The test is on the end of the path, so host and query do not matter. The file name must stay
    // in step with DEFAULT_COVER(), whose "!headerimages2" style was cut off above.
    if (!address.contains(QLatin1String("://"))
        || !path.endsWith(QLatin1String("/headerimages2/book_cover_default.jpg")))
        return {};
    return QStringLiteral(":/covers/book_cover_default.png");
}

// Works on getCover()'s result, which lets the dash values through unchanged. A missing or empty
// cover has become the default picture by then and so is not plain.
bool Book::isPureCover() const
{
    const QString c = getCover();
    return c == QStringLiteral("--") || c == QStringLiteral("-");
}

// Sets the same name, cover and type name that fromJson fills in for id -1; keep both places
// alike.
Book Book::newDefaultBook()
{
    Book b(-1, recordLoginUserId());
    b.name = S::book_default_name();
    b.visible = 1;
    b.membercount = 1;
    b.cover = DEFAULT_COVER();
    b.typeName = S::book_type_richang();
    return b;
}

QString Book::DEFAULT_COVER()
{
    return ResourceHosts::resUrl(QStringLiteral("headerimages2/book_cover_default.jpg!headerimages2"));
}

QString Book::CUSTOM_COVER_BG()
{
    return ResourceHosts::resUrl(QStringLiteral("custom_book_cover.jpg!headerimages2"));
}

QString Book::buildCoverImageUrl(const QString &key)
{
    return ResourceHosts::publicImageHost() + key + QStringLiteral("!headimages");
}

// The window matters just below two columns: 4 in landscape, otherwise 347 / 140, about 2.48.
double Book::getBookRatio(QSizeF window, int columns)
{
    if (columns >= 2)
        return 2;
    return Responsive::isLandscape(window) ? 4 : 347.0 / 140.0;
}

QString Book::toString() const
{
    return QStringLiteral("bookid=") + QString::number(bookId) + QStringLiteral("; name=") + textOrNull(name)
        + QStringLiteral("; config=") + textOrNull(config ? config->range : std::nullopt)
        + QStringLiteral("; cover=") + textOrNull(cover);
}
