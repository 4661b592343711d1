#pragma once

#include "common/records/bill.h"
#include "common/records/category.h"
#include "core/network/parser/abs_parser.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <variant>

// The paging part of a pull reply: the next cursor, whether more follows,
// how many records the page changed and, now and then, new last times.
struct SyncParams {
    qint64 bookid = -1;
    qint64 pageoffset = 0;
    bool hasmore = false;
    std::optional<QString> pagesign;
    qint64 count = 0;
    std::optional<Json> lasttimes; // object: book id text or "-1" -> integer

    // Throws JsonFormatError when a required key is absent or of another kind.
    static SyncParams fromJson(const Json &map);
};

// One page of the data pull.
struct SyncResultPull {
    std::optional<QList<Bill>> changes;
    std::optional<QList<qint64>> deletes; // kept only when not empty
    std::optional<QList<Category>> categories;
    SyncParams params;

    // None for no data; throws JsonFormatError for a page that does not read
    // (among others a page without "deletes").
    static std::optional<SyncResultPull> fromJson(const std::optional<Json> &data);
};

// Leaves the data object unread: the pull reads it itself from the reply's
// data (APIResult::json), so that a page that does not read fails the pull
// rather than passing as a network failure, and the page is not copied.
class SyncResultPullParser : public AbsParser<std::monostate> {
public:
    std::optional<std::monostate> parseFromJson(const std::optional<Json> &) const override
    {
        return std::monostate {};
    }
};
