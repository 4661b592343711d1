#pragma once

#include "common/json/json.h"

// What the server's merge of one book into another moved.
class MergeBookResult {
public:
    qint64 billCount = 0;
    qint64 categoryCount = 0;
    qint64 memberCount = 0;

    // A missing map or count reads as 0; counts may arrive as texts.
    static MergeBookResult fromJson(const Json &map);
    bool operator==(const MergeBookResult &) const = default;
};
