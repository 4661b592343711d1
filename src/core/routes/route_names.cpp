/*
 * Builds a compile-time table from the route list, so a row added there appears in all() and
 * find() without a change here.
 */
#include "core/routes/route_names.h"

#include <array>

namespace {
#define DOVANE_ROUTE_ENTRY(id, text) Routes::Entry { #id, Routes::id },
constexpr std::array kEntries { DOVANE_ROUTE_NAMES(DOVANE_ROUTE_ENTRY) };
#undef DOVANE_ROUTE_ENTRY
} // namespace

std::span<const Routes::Entry> Routes::all()
{
    return kEntries;
}

// Matches the whole text, case included, and returns the listed constant's value.
std::optional<RouteName> Routes::find(const QString &text)
{
    for (const Entry &e : kEntries) {
        if (e.name == text)
            return e.name;
    }
    return std::nullopt;
}
