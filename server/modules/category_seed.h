#pragma once

#include "common/json/json.h"
#include "store/store.h"

struct Call;

#include <QString>

// The catalogue a new user's default book starts with, and the icon library
// offered when categories are added.
namespace CategorySeed {

// The language a request asks in: "Clang" with "CRegion" ("zh" and "HK"
// give "zh_HK"), since the language alone cannot tell traditional from
// simplified Chinese.
QString languageTag(const Call &c);

// Once per user: gives the default book -1 the shipped catalogue in the
// language the client asks in ("Clang"), unless it has categories already.
void seedDefaultBook(Sql &db, const QString &userId, const QString &languageTag);
// A book just made with "book/submit" starts with the same catalogue: the
// app cannot record a spending or an income without a category.
void seedNewBook(Sql &db, qint64 bookId, const QString &userId, const QString &languageTag);

// The catalogue's icons as {"icon", "name", "groupname"} entries.
Json iconLibrary();

} // namespace CategorySeed
