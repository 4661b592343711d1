#pragma once

#include "bean/filter/base_filter.h"

// Where bills came from: -1 all, 0 by hand, 1 import, 120 recurring,
// 121 instalment, 122 automatic bookkeeping.
class SourceFilter : public BaseFilter<int> {
public:
    int source = -1;

    explicit SourceFilter(int source = -1)
        : source(source)
    {
    }

    QString getKey() const override { return QStringLiteral("source"); }
    int getValue() const override { return source; }

    // The text shown for a choice; "All" for any other value.
    static QString getTitle(int source);
};
