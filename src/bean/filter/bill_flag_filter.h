#pragma once

#include <QtGlobal>

// Flag bits of a bill's extras that a search requires; 0 places no
// restriction. Immutable: every change gives a new filter.
class BillFlagFilter {
public:
    constexpr explicit BillFlagFilter(qint64 flags = 0)
        : _flags(flags)
    {
    }

    constexpr qint64 flags() const { return _flags; }
    // The bit set when `on`, cleared otherwise.
    constexpr BillFlagFilter toggleFlag(qint64 bit, bool on) const
    {
        return BillFlagFilter(on ? (_flags | bit) : (_flags & ~bit));
    }

    // The shared default, no restriction.
    static const BillFlagFilter &defaultFilter()
    {
        static constexpr BillFlagFilter none(0);
        return none;
    }

private:
    qint64 _flags;
};
