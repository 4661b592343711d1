/*
 * Pure decisions for the book screens: each function turns a book, a configuration or a typed text
 * into a label, a message, a column count or an offset, and neither keeps state nor changes its
 * arguments. They can be called in any order. Where a value is optional, its absence is handled
 * here, so callers may pass on what they hold without checking it first.
 */
#include "core/book/book_page_rules.h"

#include "generated/l10n/s.h"

#include <algorithm>

namespace BookPageRules {

QList<AssetListLabel> labelsOf(const Book &book)
{
    QList<AssetListLabel> out;
    if (book.bookId == -1)
        out << AssetListLabel::of(AssetListLabel::Kind::BookInitial);
    if (book.membercount > 1)
        out << AssetListLabel::of(AssetListLabel::Kind::BookShared);
    if (!book.isVisible())
        out << AssetListLabel::hidden();
    return out;
}

std::optional<QString> memberText(const Book &book)
{
    if (book.membercount <= 1)
        return std::nullopt;
    return QString::number(book.membercount) + S::common_money_space() + S::book_member_count();
}

QList<Book> search(const QList<Book> &books, const QString &text)
{
    if (text.isEmpty())
        return books;
    const QString wanted = text.toLower();
    QList<Book> out;
    // A nameless book is skipped before its name is read; the matches keep the order of `books`.
    for (const Book &b : books)
        if (b.name && b.name->toLower().contains(wanted))
            out << b;
    return out;
}

int columnCount(int shown, Layout layout, bool landscape, int storedColumns)
{
    if (shown < 2)
        return 1;
    switch (layout) {
    case Layout::Tablet:
        return landscape ? 4 : 1;
    case Layout::Desktop:
        return 1;
    case Layout::Mobile:
        break;
    }
    // Only a phone follows the stored choice, and a stored value other than 2 falls back to one
    // column.
    return storedColumns == 2 ? 2 : 1;
}

TileTap tapOf(const Book &book, qint64 currentBookId)
{
    // Tested before the current book, so a hidden book gives the toast even when it is the current
    // one.
    if (!book.isVisible())
        return TileTap::HiddenToast;
    if (book.bookId == currentBookId)
        return TileTap::Ignore;
    return TileTap::Choose;
}

QString displayModeText(const std::optional<BookConfig> &config)
{
    // A missing configuration or range becomes an empty text, which matches none of the three
    // codes and so ends as monthly, as an unknown code does.
    const QString range = config && config->range ? *config->range : QString();
    if (range == QStringLiteral("all"))
        return S::book_display_mode_all();
    if (range == QStringLiteral("y"))
        return S::book_display_mode_annual();
    if (range == QStringLiteral("q"))
        return S::book_display_mode_quarter();
    return S::book_display_mode_monthly();
}

bool isMonthly(const std::optional<BookConfig> &config)
{
    return !config || !config->range || config->range->isEmpty() || config->isCustomMonth();
}

std::optional<QString> nameError(const QString &trimmed)
{
    if (trimmed.isEmpty())
        return QStringLiteral("请输入账本名称");
    // `size()` counts UTF-16 units, so an emoji may take two of the 24. A name of exactly 24 units
    // passes.
    if (trimmed.size() > 24)
        return QStringLiteral("名称不能超过24个字符");
    return std::nullopt;
}

std::optional<QString> unresolvedMessage(const std::optional<BookDeleteCheckResult> &check)
{
    if (!check)
        return std::nullopt;
    // Both flags come first; either single test placed above would hide this case.
    if (check->ownerHasUnresolved && check->memberHasUnresolved)
        return S::book_delete_unresolved_both();
    if (check->memberHasUnresolved)
        return S::book_delete_unresolved_member();
    if (check->ownerHasUnresolved)
        return S::book_delete_unresolved_owner();
    return std::nullopt;
}

double shakeOffsetAt(double t)
{
    struct Step {
        double to;
        double weight;
    };
    static const Step steps[] = { { -10, 1 }, { 10, 2 }, { -8, 2 }, { 6, 2 }, { -4, 2 }, { 0, 1 } };
    // The weights add up to 10, so `t` is stretched to 0 to 10 and each step takes its weight off.
    // For t = 0.2 that is 2: the first step leaves 1, which is half of the second, so the offset
    // is -10 + 20 * 0.5 = 0.
    t = std::clamp(t, 0.0, 1.0) * 10;
    double from = 0;
    for (const Step &s : steps) {
        if (t <= s.weight)
            return from + (s.to - from) * (t / s.weight);
        t -= s.weight;
        from = s.to;
    }
    return 0;
}

bool ownsBook(const Book &book, const QString &loginUserId)
{
    return book.isBookOwner(loginUserId);
}

} // namespace BookPageRules
