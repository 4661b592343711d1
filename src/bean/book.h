#pragma once

#include "bean/book_config.h"
#include "bean/book_member.h"
#include "common/records/i_bean.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

// One ledger of a user, possibly shared with members. The map is both the
// server's form and the local row.
class Book : public IBean {
public:
    qint64 bookId = -1; // -1: the local default book of a user without a server book
    QString userid; // the owner
    std::optional<QString> name;
    std::optional<QString> cover; // image address, or "--" / "-" for a plain colour
    qint64 createtimeInSec = 0;
    std::optional<int> sort = 0; // none when read from a map without it
    std::optional<int> type;
    int visible = 1;
    int membercount = 1;
    std::optional<QString> typeName;
    std::optional<QString> memberId; // the id under which the signed-in user is a member
    std::optional<BookConfig> config;
    std::optional<QList<BookMember>> members; // read only, when the map carries them

    Book() = default;
    Book(qint64 bookId, QString userid);

    // None for an absent or empty map. "bookid" must be an integer and
    // "userid" a text (JsonFormatError otherwise).
    static std::optional<Book> fromJson(const Json &map);
    // "config" is the configuration's JSON as text ("null" without one);
    // members are never written.
    Json toJson() const override;

    bool isVisible() const { return visible == 1; }
    bool canUser(const QString &userId) const { return userid == userId || memberId == userId; }
    bool isOwner() const;
    bool isMember() const;
    bool isBookOwner(const QString &userId) const { return userid == userId; }

    QString getCover() const;
    bool isPureCover() const;

    static Book newDefaultBook();
    static QString DEFAULT_COVER();
    static QString CUSTOM_COVER_BG();
    // The address of an uploaded cover from its storage key.
    static QString buildCoverImageUrl(const QString &key);
    // A cover as it is drawn: an address, a packaged picture or a plain
    // colour ("-", "--") as it stands; a bare storage key ("covers/….png",
    // as a server may list its covers) becomes its address.
    static QString coverAddress(const QString &cover);
    // The packaged picture of the default cover when `address` is the
    // default cover's (on whatever host), else empty: a new or try-out book
    // shows its cover offline and before any server answered.
    static QString packagedCoverOf(const QString &address);
    // Width to height of a cover in a book list with that many columns.
    static double getBookRatio(QSizeF window, int columns);

    // For logs: "bookid=...; name=...; config=...; cover=...".
    QString toString() const;
};
