#pragma once

#include "bean/filter/base_filter.h"

// Image presence: 1 bills with images, 0 without, anything else all.
class ImageFilter : public BaseFilter<int> {
public:
    int value = -1;

    explicit ImageFilter(int value = -1)
        : value(value)
    {
    }

    QString getKey() const override { return QStringLiteral("images"); }
    int getValue() const override { return value; }

    static QString getTitle(int value);
};
