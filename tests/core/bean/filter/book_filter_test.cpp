/*
 * Covers the book selection: which calls change it, how often each change is announced, and what
 * can be read from it. A counter connected to the changed signal is compared after each group of
 * steps, so the order of the calls matters to the expected counts. The last test checks when
 * several selected books yield a common configuration.
 */
#include "bean/filter/book_filter.h"

#include <gtest/gtest.h>

namespace {

// Counts the filter's change notifications.
struct Changes {
    explicit Changes(BookFilter &f)
    {
        // The lambda captures this and the connection has no context object, so the counter must
        // stay at its address and the filter must not change once it is gone.
        QObject::connect(&f, &BookFilter::changed, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

Book book(qint64 id, std::optional<QString> range = std::nullopt)
{
    Book b(id, QStringLiteral("u1"));
    // A book built without a range is left with no configuration set here, which the mixed cases
    // in SharedBookConfiguration rely on.
    if (range)
        b.config = BookConfig(range);
    return b;
}

QList<qint64> ids(const BookFilter &f)
{
    QList<qint64> out;
    for (const Book &b : f.books())
        out << b.bookId;
    return out;
}

TEST(BookFilter, ChangesAndNotifications)
{
    BookFilter f(book(1));
    Changes spy(f);

    // An add that is refused, for a known id or an empty optional, returns false and stays silent.
    EXPECT_FALSE(f.addBook(book(1)));
    EXPECT_FALSE(f.addBook(std::nullopt));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(f.addBook(book(2)));
    EXPECT_EQ(spy.count(), 1);

    EXPECT_FALSE(f.singleSelect(book(2))); // already selected: nothing changes
    EXPECT_EQ(ids(f), (QList<qint64> { 1, 2 }));
    EXPECT_EQ(spy.count(), 1);
    // Book 3 replaces both selected books, and the whole swap counts as one change.
    EXPECT_TRUE(f.singleSelect(book(3)));
    EXPECT_EQ(ids(f), (QList<qint64> { 3 }));
    EXPECT_EQ(spy.count(), 2);

    // The first toggle adds 4 and the second removes 3, one notification each, so the count goes
    // from 2 to 4.
    f.toggle(book(4));
    f.toggle(book(3));
    EXPECT_EQ(ids(f), (QList<qint64> { 4 }));
    EXPECT_EQ(spy.count(), 4);

    // The given list replaces the selection, so book 4 is gone afterwards, and two new books cost
    // a single notification.
    f.addAll({ book(7), book(8) });
    EXPECT_EQ(spy.count(), 5);

    BookFilter other;
    other.copy(f, false);
    EXPECT_EQ(ids(other), (QList<qint64> { 7, 8 }));
    // Connected after the first copy, so the count of 1 belongs to the second copy alone.
    Changes otherSpy(other);
    other.copy(BookFilter(book(9)));
    EXPECT_EQ(otherSpy.count(), 1);
    EXPECT_EQ(ids(f), (QList<qint64> { 7, 8 })); // the source is untouched
}

TEST(BookFilter, Queries)
{
    const BookFilter empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.firstId(), -404);
    EXPECT_FALSE(empty.first());
    EXPECT_FALSE(empty.getBookConfig());

    // A book with id -1 is a normal entry, which is why the empty filter answers firstId with -404
    // instead of -1.
    BookFilter f(book(-1));
    f.addBook(book(1734567890123456789LL));
    EXPECT_EQ(f.firstId(), -1);
    EXPECT_TRUE(f.contains(1734567890123456789LL));
    EXPECT_FALSE(f.contains(5));
    EXPECT_EQ(f.ids(), (QSet<qint64> { -1, 1734567890123456789LL }));
}

TEST(BookFilter, SharedBookConfiguration)
{
    struct Case {
        const char *name;
        QList<Book> books;
        std::optional<QString> range;
    } cases[] = {
        { "m5 and none", { book(1, "m5"), book(2) }, std::nullopt },
        { "none and m5", { book(1), book(2, "m5") }, std::nullopt },
        { "both m5", { book(1, "m5"), book(2, "m5") }, QStringLiteral("m5") },
        { "m5 and m6", { book(1, "m5"), book(2, "m6") }, std::nullopt },
        { "one book", { book(1, "y") }, QStringLiteral("y") },
    };
    // The books must agree on their range: m5 twice gives m5, while m5 with m6, or with a book
    // that has none, gives nothing, whichever comes first.
    for (const Case &c : cases) {
        BookFilter f;
        f.addAll(c.books);
        const auto config = f.getBookConfig();
        EXPECT_EQ(config ? config->range : std::nullopt, c.range) << c.name;
    }
    BookFilter both;
    both.addAll({ book(1, "m5"), book(2, "m5") });
    ASSERT_TRUE(both.getBookConfig());
    EXPECT_EQ(both.getBookConfig()->startDay, 5);
}

} // namespace
