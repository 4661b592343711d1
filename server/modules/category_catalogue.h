#pragma once

#include "common/json/json.h"
#include "store/store.h"

#include <QString>

#include <map>

// Categories of a book as rows, shared by the category and book modules.
namespace CategoryCatalogue {

inline constexpr qint64 kFirstCategoryId = 100001;

Json categoryJson(const Row &row);
std::optional<Row> find(Sql &db, qint64 id);

// Gives the shelf's categories again to `bookId` of `userId`, with new ids.
void copyShelf(Sql &db, const QString &fromShelf, qint64 bookId, const QString &userId);

struct Moved {
    std::map<qint64, qint64> ids; // a source category to the target's own of that name
    int count = 0; // categories that moved along
};
// Moves the source's categories to the target book: one the target already
// has (same type, level and name, under the same-named root) takes the
// source's place, the others move with their children.
Moved mergeShelf(Sql &db, const QString &fromShelf, const QString &toShelf, qint64 toBook);

// Points the shelf's bills of `fromIds` at `to` (the category as a bill
// embeds it), so every member's device pulls them again.
int moveBills(Sql &db, const QString &shelf, const std::vector<qint64> &fromIds, const Row &to, qint64 now);

} // namespace CategoryCatalogue
