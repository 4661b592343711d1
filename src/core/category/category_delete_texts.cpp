/*
 * Builds the two explanation lines of category deletion from one set of facts. Both functions test
 * the narrowest case first and fall through to a general one, so the order of the checks decides
 * the text.
 */
#include "core/category/category_delete_texts.h"

#include "generated/l10n/s.h"

namespace {
QString joined(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char(' '));
}
} // namespace

QString categoryDeleteCountMsg(const CategoryDeleteFacts &f)
{
    // With count 3 and other 2 the line holds both numbers, 3 first. With only other above 0 it
    // names that one alone.
    if (f.count > 0 && f.other > 0)
        return joined({ S::category_delete_count_prefix(), QString::number(f.count),
                   S::category_delete_my_count_suffix() })
            + QString::number(f.other) + QLatin1Char(' ') + S::category_delete_other_count_suffix();
    if (f.count <= 0 && f.other > 0)
        return joined({ S::category_delete_count_prefix(), QString::number(f.other),
            S::category_delete_other_count_suffix() });
    // Also reached when both counts are 0, and then shows 0.
    return joined(
        { S::category_delete_count_prefix(), QString::number(f.count), S::category_delete_count_suffix() });
}

QString categoryDeleteOptionMsg(const CategoryDeleteFacts &f)
{
    if (f.count > 0 && f.other > 0 && f.toNewBook)
        return joined(
            { S::category_delete_option_both_prefix(), f.name, S::category_delete_option_both_suffix() });
    if (f.count <= 0 && f.other > 0 && f.toNewBook)
        return S::category_delete_option_only_other_prefix();
    // This check must stay ahead of the last return, which dereferences the replacement.
    if (!f.replacement)
        return joined({ S::category_delete_option_only_my_prefix(), f.name,
            S::category_delete_option_only_my_suffix() });
    return joined({ S::category_delete_option_with_category_prefix(), f.name,
        S::category_delete_option_with_category_suffix(), *f.replacement,
        S::category_delete_option_with_category_suffix2() });
}
