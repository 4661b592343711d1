/*
 * Checks the rules a book page applies to books held in memory: labels and member text, search,
 * column count, taps, form checks, the delete warning and its shake. The tests call plain
 * functions with hand-built values and compare the results. They use no fixture, database or
 * server and share no state, so their order does not matter.
 */
#include "core/book/book_page_rules.h"

#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

using Kind = AssetListLabel::Kind;

// Passing nullopt as the name gives a book without one, which the search test needs; otherwise the
// name is the same harmless default.
Book bookOf(qint64 id, int members, int visible, std::optional<QString> name = QStringLiteral("Home"))
{
    Book b(id, QStringLiteral("u1"));
    b.membercount = members;
    b.visible = visible;
    b.name = std::move(name);
    return b;
}

TEST(BookPageRules, LabelsOfOwnSharedAndHiddenBooks)
{
    struct Case {
        const char *what;
        Book book;
        QList<Kind> labels;
        std::optional<QString> members;
    };
    // The labels are compared in order, so a hidden shared book must give the shared label first.
    // The member text appears from two members on and is absent for one.
    const Case cases[] = {
        { "own", bookOf(5, 1, 1), {}, std::nullopt },
        { "initial", bookOf(-1, 1, 1), { Kind::BookInitial }, std::nullopt },
        { "shared", bookOf(5, 2, 1), { Kind::BookShared }, QStringLiteral("2 Members") },
        { "hidden", bookOf(5, 1, 0), { Kind::Hidden }, std::nullopt },
        { "hidden shared", bookOf(5, 3, 0), { Kind::BookShared, Kind::Hidden }, QStringLiteral("3 Members") },
        { "any value but 1 is hidden", bookOf(5, 1, 2), { Kind::Hidden }, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Kind> kinds;
        for (const AssetListLabel &l : BookPageRules::labelsOf(c.book))
            kinds << l.kind;
        EXPECT_EQ(kinds, c.labels);
        EXPECT_EQ(BookPageRules::memberText(c.book), c.members);
    }
    EXPECT_EQ(AssetListLabel::of(Kind::BookShared).text(), S::book_label_share());
    EXPECT_EQ(AssetListLabel::of(Kind::BookInitial).fixedColor(), QColor::fromRgba(0xFF12AA9C));
}

TEST(BookPageRules, SearchIgnoresCaseAndSkipsBooksWithoutAName)
{
    const QList<Book> books { bookOf(1, 1, 1, QStringLiteral("Travel")), bookOf(2, 1, 1, std::nullopt),
        bookOf(3, 1, 1, QStringLiteral("daily TRAVEL")) };
    const auto ids = [](const QList<Book> &list) {
        QList<qint64> out;
        for (const Book &b : list)
            out << b.bookId;
        return out;
    };
    // The text may match anywhere in the name: at the start of "Travel" and after "daily " in the
    // other. Without a search text the nameless book 2 stays in the list too.
    EXPECT_EQ(ids(BookPageRules::search(books, QStringLiteral("tRaV"))), (QList<qint64> { 1, 3 }));
    EXPECT_EQ(ids(BookPageRules::search(books, QString())), (QList<qint64> { 1, 2, 3 }));
    EXPECT_TRUE(BookPageRules::search(books, QStringLiteral("x")).isEmpty());
}

TEST(BookPageRules, ColumnsAndTaps)
{
    using L = BookPageRules::Layout;
    // On Mobile these cases give the smaller of the first and last arguments: 1 and 2 give 1, 3
    // and 2 give 2. Tablet gives 4 with the flag set even when the last argument is 1, and Desktop
    // stays at 1 despite the flag.
    EXPECT_EQ(BookPageRules::columnCount(1, L::Mobile, false, 2), 1);
    EXPECT_EQ(BookPageRules::columnCount(3, L::Mobile, false, 2), 2);
    EXPECT_EQ(BookPageRules::columnCount(3, L::Mobile, false, 1), 1);
    EXPECT_EQ(BookPageRules::columnCount(3, L::Tablet, true, 1), 4);
    EXPECT_EQ(BookPageRules::columnCount(3, L::Tablet, false, 2), 1);
    EXPECT_EQ(BookPageRules::columnCount(3, L::Desktop, true, 2), 1);

    using T = BookPageRules::TileTap;
    // Book 5 is both current and hidden here, so this shows that the hidden rule is applied before
    // the one that ignores a tap on the current book.
    EXPECT_EQ(BookPageRules::tapOf(bookOf(5, 1, 0), 5), T::HiddenToast);
    EXPECT_EQ(BookPageRules::tapOf(bookOf(5, 1, 1), 5), T::Ignore);
    EXPECT_EQ(BookPageRules::tapOf(bookOf(6, 1, 1), 5), T::Choose);
}

TEST(BookPageRules, FormRules)
{
    EXPECT_EQ(BookPageRules::nameError(QString()), QStringLiteral("请输入账本名称"));
    // The limit is inclusive: 24 characters give no error, which is expressed as nullopt, and 25
    // give one.
    EXPECT_EQ(BookPageRules::nameError(QString(24, QLatin1Char('a'))), std::nullopt);
    EXPECT_EQ(
        BookPageRules::nameError(QString(25, QLatin1Char('a'))), QStringLiteral("名称不能超过24个字符"));

    const std::pair<std::optional<QString>, bool> monthly[]
        = { { std::nullopt, true }, { QStringLiteral("m5"), true }, { QStringLiteral("y"), false },
              { QStringLiteral("all"), false }, { QStringLiteral("q"), false } };
    for (const auto &[range, isMonthly] : monthly)
        EXPECT_EQ(BookPageRules::isMonthly(BookConfig(range)), isMonthly)
            << range.value_or("none").toStdString();
    // A missing config counts as monthly, just like a config without a range.
    EXPECT_TRUE(BookPageRules::isMonthly(std::nullopt));
    EXPECT_EQ(
        BookPageRules::displayModeText(BookConfig(QStringLiteral("q"))), S::book_display_mode_quarter());
    EXPECT_EQ(
        BookPageRules::displayModeText(BookConfig(QStringLiteral("m28"))), S::book_display_mode_monthly());
}

TEST(BookPageRules, DeleteWarningAndItsShake)
{
    const auto msg = [](bool owner, bool member) {
        return BookPageRules::unresolvedMessage(BookDeleteCheckResult { owner, member });
    };
    // No check result at all gives no message, the same as a result in which both flags are false.
    EXPECT_EQ(BookPageRules::unresolvedMessage(std::nullopt), std::nullopt);
    EXPECT_EQ(msg(false, false), std::nullopt);
    EXPECT_EQ(msg(true, false), S::book_delete_unresolved_owner());
    EXPECT_EQ(msg(false, true), S::book_delete_unresolved_member());
    EXPECT_EQ(msg(true, true), S::book_delete_unresolved_both());

    // The segments end at 50, 150, 250, 350, 450 and 500 ms of the 500.
    const std::pair<double, double> at[] = { { 0, 0 }, { 50, -10 }, { 100, 0 }, { 150, 10 }, { 250, -8 },
        { 350, 6 }, { 450, -4 }, { 500, 0 } };
    // The function takes progress from 0 to 1, hence the division: 50 ms is 0.1 and gives -10. 100
    // ms lies halfway between -10 at 50 and 10 at 150, so it gives 0. The tolerance absorbs
    // floating-point rounding.
    for (const auto &[ms, offset] : at)
        EXPECT_NEAR(BookPageRules::shakeOffsetAt(ms / 500), offset, 1e-9) << ms;
}

} // namespace
