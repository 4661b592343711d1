/*
 * Checks the member selection, where the user id alone decides whether two members are the same.
 * The same counter as for books shows which calls notify, including an add that changes nothing
 * and a copy told to stay silent.
 */
#include "bean/filter/book_member_filter.h"

#include <gtest/gtest.h>

namespace {

// Counts the filter's change notifications.
struct Changes {
    explicit Changes(BookMemberFilter &f)
    {
        QObject::connect(&f, &BookMemberFilter::changed, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

BookMember member(const char *id, const char *name = "")
{
    return BookMember(12, QString::fromLatin1(name), QString::fromLatin1(id));
}

TEST(BookMemberFilter, MembersByUserId)
{
    BookMemberFilter f(member("u1"));
    Changes spy(f);

    f.addMember(member("u1", "renamed")); // present: not added, still told
    EXPECT_EQ(f.members().size(), 1);
    EXPECT_EQ(spy.count(), 1);
    f.addMember(std::nullopt);
    EXPECT_EQ(spy.count(), 1);
    f.addMember(member("u2"));
    EXPECT_EQ(f.asSet(), (QSet<QString> { "u1", "u2" }));
    EXPECT_EQ(spy.count(), 2);

    EXPECT_TRUE(f.contains("u2"));
    // Book 99 and the missing name differ from the stored member, but the user id u2 is enough for
    // a match.
    EXPECT_TRUE(f.contains2(BookMember(99, std::nullopt, "u2")));
    f.toggle(member("u1"));
    EXPECT_FALSE(f.contains("u1"));
    f.toggle(member("u3"));
    EXPECT_EQ(f.getValue(), "u2,u3");
    EXPECT_EQ(spy.count(), 4);
}

TEST(BookMemberFilter, Copy)
{
    BookMemberFilter f(member("u1"));
    Changes spy(f);
    // A null source is ignored: the members stay and no change is announced.
    f.copy(nullptr);
    EXPECT_EQ(f.getValue(), "u1");
    EXPECT_EQ(spy.count(), 0);

    BookMemberFilter other(member("u5"));
    f.copy(&other, false);
    EXPECT_EQ(f.getValue(), "u5");
    EXPECT_EQ(spy.count(), 0);
    BookMemberFilter empty;
    // An empty source, unlike a null one, clears the target and notifies.
    f.copy(&empty);
    EXPECT_FALSE(f.hasValue());
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
