#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <optional>

// A kind of book offered when a book is created; the map is both the
// server's form and the row of "book_type".
class BookType : public IBean {
public:
    int type = 0;
    std::optional<QString> name;
    std::optional<QString> desc;
    std::optional<QString> icon;
    std::optional<QString> range;

    // None for a null map and for one without "type".
    static std::optional<BookType> fromJson(const Json &map);
    Json toJson() const override;
};
