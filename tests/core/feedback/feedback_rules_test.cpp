/*
 * Checks the feedback rules as plain functions, with no window, server or shared fixture. The
 * tests cover finding links in text, arranging comments into floors, grouping and laying out
 * attachments, limiting input, and reading FAQ rows. Small builders make the comments and
 * attachments, and two helpers turn results into short strings, so one comparison shows kind,
 * order and nesting together.
 */
#include "bean/faq.h"
#include "core/feedback/attachment_rules.h"
#include "core/feedback/comment_floors.h"
#include "core/feedback/feedback_input_rules.h"
#include "core/feedback/feedback_mode.h"
#include "core/feedback/link_patterns.h"
#include "services/fabletrove/fabletrove_client.h"

#include <gtest/gtest.h>

namespace {

// Each accepted match as "kind:text", in order.
QStringList matchesOf(const QString &text)
{
    // Indexed by the numeric value of LinkMatch::Kind, so the order here must follow that enum,
    // and a kind added there needs an entry here.
    static const char *kinds[] = { "special", "url", "email", "phone", "mention", "hashtag" };
    QStringList out;
    for (const LinkMatch &m : findAllMatches(text)) {
        QString k = QString::fromLatin1(kinds[int(m.kind)]);
        // The index tells which special expression matched, as in "special4:", so a link caught by
        // the wrong one fails the test.
        if (m.kind == LinkMatch::Kind::special)
            k += QString::number(m.specialIndex);
        out << k + QLatin1Char(':') + m.text;
    }
    return out;
}

TEST(LinkPatternsTest, EarlierExpressionsWinOverlapsAndLaterOnesAreDroppedWhole)
{
    struct Case {
        const char *text;
        QStringList expected;
    };
    // The results come in text order, not in the order the expressions run: "@小明" is listed before
    // the address although e-mail is searched first. Overlaps show the priority: e-mail beats the
    // plain address, and the plain address beats the phone number inside it.
    const Case cases[] = {
        { "plain text only", {} },
        // The e-mail runs first; the address around it overlaps and is dropped.
        { "see https://x.org/u/ann@mail.com ok", { "email:ann@mail.com" } },
        // The special link stops at the quote; the plain address would not.
        { "https://weibo.com/123\"tail", { "special4:https://weibo.com/123" } },
        { "https://www.xiaohongshu.com/user/profile/abc x",
            { "special0:https://www.xiaohongshu.com/user/profile/abc" } },
        { "https://xhslink.com/abc", { "special1:https://xhslink.com/abc" } },
        { "https://mp.weixin.qq.com/s/abc", { "special2:https://mp.weixin.qq.com/s/abc" } },
        { "https://www.zhihu.com/question/1 and https://zhuanlan.zhihu.com/p/2",
            { "special5:https://www.zhihu.com/question/1", "special5:https://zhuanlan.zhihu.com/p/2" } },
        { "#记账# and #tag and # alone", { "hashtag:#记账#", "hashtag:#tag" } },
        { "hi @小明 and mail a@b.cn", { "mention:@小明", "email:a@b.cn" } },
        // No word boundaries: the leading 86 stays plain.
        { "8613812345678", { "phone:13812345678" } },
        { "https://x.org/13812345678", { "url:https://x.org/13812345678" } },
        { "HTTPS://EXAMPLE.COM/A", { "url:HTTPS://EXAMPLE.COM/A" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchesOf(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LinkPatternsTest, OnlyLinksAddressesAndNumbersAreTappable)
{
    const auto m = findAllMatches(QStringLiteral("@ann #t 13812345678"));
    // Stops the test before the indexing below. The matches are the mention, the hashtag and the
    // phone number, in that order.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_FALSE(m[0].tappable());
    EXPECT_FALSE(m[1].tappable());
    EXPECT_TRUE(m[2].tappable());
}

// A null parent leaves parentId unset, which makes a main comment. The root is left unset too, so
// a root that appears in a result was filled in by the code under test.
Comment comment(const char *id, const char *parent = nullptr, const char *author = "u1")
{
    Comment c;
    c.id = QString::fromLatin1(id);
    if (parent)
        c.parentId = QString::fromLatin1(parent);
    c.author.id = QString::fromLatin1(author);
    return c;
}

// Writes a main comment as "a(2)" with its loaded reply count, and a reply as an indented "r2 last
// in a". A reply without a root shows "?", so a forgotten root is visible in the comparison.
QStringList shape(const std::vector<Comment> &list)
{
    QStringList out;
    for (const Comment &c : list) {
        if (CommentFloors::isMain(c))
            out << c.id + QStringLiteral("(") + QString::number(c.loadedReplyCount) + QStringLiteral(")");
        else
            out << QStringLiteral("  ") + c.id + (c.isLastReply ? QStringLiteral(" last") : QString())
                    + QStringLiteral(" in ") + c.rootCommentId.value_or(QStringLiteral("?"));
    }
    return out;
}

TEST(CommentFloorsTest, FlattenMarksTheLastReplyOfEachFloor)
{
    Page<MainCommentWithReplies> page;
    MainCommentWithReplies a;
    a.id = "a";
    // The total is larger than the two replies on this page, so the test can tell the count of
    // loaded replies (2) from the count of all replies (7).
    a.replies.totalElements = 7;
    a.replies.content = { comment("r1", "a"), comment("r2", "a") };
    MainCommentWithReplies b;
    b.id = "b";
    page.content = { a, b };
    const auto list = CommentFloors::flatten(page);
    EXPECT_EQ(shape(list), (QStringList { "a(2)", "  r1 in a", "  r2 last in a", "b(0)" }));
    EXPECT_EQ(list[0].replyCount, 7);
    EXPECT_EQ(list[0].totalReplyCount, 7);
}

TEST(CommentFloorsTest, NewCommentsLandInTheirFloor)
{
    // Builds a new list for every case because insertNew changes the list it is given. Floor a
    // starts with one reply and floor b with none.
    auto base = [] {
        Page<MainCommentWithReplies> page;
        MainCommentWithReplies a;
        a.id = "a";
        a.replies.content = { comment("r1", "a") };
        MainCommentWithReplies b;
        b.id = "b";
        page.content = { a, b };
        return CommentFloors::flatten(page);
    };
    struct Case {
        const char *name;
        const char *parent;
        const char *sort;
        bool placed;
        QStringList expected;
    };
    // The sort order decides whether a new main comment goes to the front or the back. A reply
    // goes to the end of its floor even under created_desc, takes over the "last" mark and raises
    // the floor's count. With an unknown parent the call returns false and the list stays as it
    // was.
    const Case cases[] = {
        { "main, oldest first", nullptr, "created_asc", true, { "a(1)", "  r1 last in a", "b(0)", "n(0)" } },
        { "main, newest first", nullptr, "created_desc", true, { "n(0)", "a(1)", "  r1 last in a", "b(0)" } },
        { "reply to a main comment", "a", "created_desc", true,
            { "a(2)", "  r1 in a", "  n last in a", "b(0)" } },
        { "reply to a reply joins the floor above", "r1", "created_asc", true,
            { "a(2)", "  r1 in a", "  n last in a", "b(0)" } },
        { "first reply of a floor", "b", "created_asc", true,
            { "a(1)", "  r1 last in a", "b(1)", "  n last in b" } },
        { "unknown parent is not shown", "zz", "created_asc", false, { "a(1)", "  r1 last in a", "b(0)" } },
    };
    for (const Case &c : cases) {
        auto list = base();
        const auto parent = c.parent ? std::optional<QString>(QString::fromLatin1(c.parent)) : std::nullopt;
        EXPECT_EQ(CommentFloors::insertNew(list, comment("n", c.parent), parent, QString::fromLatin1(c.sort)),
            c.placed)
            << c.name;
        EXPECT_EQ(shape(list), c.expected) << c.name;
    }
}

TEST(CommentFloorsTest, ReplyPrefixOnlyForAnswersToAnotherReplyAndUser)
{
    // Meets every condition for the prefix: the parent r1 is not the root a, the answered user u2
    // is not the author u1, and a name is present. The copies below each break one of these.
    Comment r = comment("r2", "r1", "u1");
    r.rootCommentId = "a";
    r.content = "ok";
    r.parentUserName = "Bob";
    r.parentUserId = "u2";
    EXPECT_EQ(CommentFloors::displayContent(r), QStringLiteral("回复@Bob:ok"));
    Comment toMain = r;
    toMain.parentId = "a";
    EXPECT_EQ(CommentFloors::displayContent(toMain), "ok");
    Comment toSelf = r;
    toSelf.parentUserId = "u1";
    EXPECT_EQ(CommentFloors::displayContent(toSelf), "ok");
    Comment noName = r;
    noName.parentUserName.reset();
    EXPECT_EQ(CommentFloors::displayContent(noName), "ok");
}

// A null url leaves fileUrl unset, unlike a blank string, which is an address with no content.
Attachment media(FileType type, const char *url)
{
    Attachment a;
    a.fileType = type;
    if (url)
        a.fileUrl = QString::fromLatin1(url);
    return a;
}

TEST(AttachmentRulesTest, GroupsDropMediaWithoutAnAddress)
{
    // A reference has no file address of its own and must still be kept; the address rule applies
    // to images and videos.
    Attachment ref = media(FileType::FREF, nullptr);
    ref.referencedId = "f123456789";
    const auto g
        = AttachmentRules::categorize({ media(FileType::IMG, "  "), media(FileType::VID, "https://v/1.mp4"),
            media(FileType::IMG, " https://i/2.png?x=1 "), ref, media(FileType::DOC, "https://d/3.pdf") });
    EXPECT_EQ(g.media.size(), 2u);
    EXPECT_EQ(g.refs.size(), 1u);
    EXPECT_EQ(g.others.size(), 1u);
    // The video is absent because this list holds images. The address is trimmed, and
    // "-original.webp" goes before the query so that "?x=1" stays at the end.
    EXPECT_EQ(g.originalUrls, QStringList { "https://i/2.png-original.webp?x=1" });
    // Translates a position among the media into one among the images. After the blank image is
    // dropped, position 0 is the video, which has no gallery entry, and position 1 is the first
    // image.
    EXPECT_EQ(AttachmentRules::galleryIndex(g.media, 1), 0);
    EXPECT_EQ(AttachmentRules::galleryIndex(g.media, 0), std::nullopt);
}

TEST(AttachmentRulesTest, GridColumnsWidthAndPlacement)
{
    const std::vector<Attachment> three(3, media(FileType::IMG, "https://i/a.png"));
    struct Case {
        int maxColumns;
        double available;
        double width;
        int columns;
    };
    // The width is 128 per allowed column, cut to the available space: 2 x 128 = 256 fits into
    // 300, while 6 x 128 = 768 is cut to 500. A negative space means no limit. Narrow space also
    // reduces the columns, 4 of 6 at 500, but having just three items does not.
    const Case cases[] = { { 2, 300, 256, 2 }, { 6, 500, 500, 4 }, { 2, 200, 200, 1 }, { 6, -1, 768, 6 } };
    for (const Case &c : cases) {
        const auto l = AttachmentRules::layoutGrid(three, c.maxColumns, c.available, {});
        EXPECT_EQ(l.width, c.width) << c.maxColumns << " " << c.available;
        EXPECT_EQ(l.columns, c.columns) << c.maxColumns << " " << c.available;
    }
    // Equal squares: left, right, then left again (ties go left).
    std::vector<Attachment> distinct;
    for (const char *u : { "https://i/1.png", "https://i/2.png", "https://i/3.png" })
        distinct.push_back(media(FileType::IMG, u));
    const auto l = AttachmentRules::layoutGrid(distinct, 2, 300, {});
    EXPECT_EQ(l.columnItems, (std::vector<std::vector<int>> { { 0, 2 }, { 1 } }));
    // A tall image in the left column sends the next two right.
    QHash<QString, double> ratios { { AttachmentRules::aspectKey(distinct[0]), 0.5 } };
    // Items go to the shorter column, with height counted in column widths. Ratio 0.5 makes the
    // first item 2 high, the second goes right with height 1, and the third follows it because 1
    // is less than 2. Items without a known ratio count as squares.
    EXPECT_EQ(AttachmentRules::layoutGrid(distinct, 2, 300, ratios).columnItems,
        (std::vector<std::vector<int>> { { 0 }, { 1, 2 } }));
    // Extreme shapes are shown as squares: 5 to 1 and 1 to 5 both give 1.0, while 2 to 1 is kept.
    EXPECT_EQ(AttachmentRules::shownRatio(500, 100), 1.0);
    EXPECT_EQ(AttachmentRules::shownRatio(100, 500), 1.0);
    EXPECT_EQ(AttachmentRules::shownRatio(400, 200), 2.0);
}

TEST(AttachmentRulesTest, ReferencesPickedFilesAndErrorTexts)
{
    Attachment noId = media(FileType::FREF, nullptr);
    EXPECT_EQ(AttachmentRules::referenceTitle(noId), "Referenced feedback Referenced content unavailable");
    EXPECT_EQ(AttachmentRules::referenceTapId(noId), std::nullopt);
    Attachment fref = noId;
    fref.referencedId = "abcdefghijk";
    // The title shortens the id to eight characters, but the tap id must stay whole because it
    // identifies the target.
    EXPECT_EQ(AttachmentRules::referenceTitle(fref), "Referenced feedback #abcdefgh");
    EXPECT_EQ(AttachmentRules::referenceTapId(fref), "abcdefghijk");
    Attachment cref = fref;
    cref.fileType = FileType::CREF;
    // This kind cannot be tapped even though it carries an id.
    EXPECT_EQ(AttachmentRules::referenceTapId(cref), std::nullopt);

    using K = AttachmentRules::PickedKind;
    // The extension decides, in any letter case. Backslash paths must work on every platform the
    // test runs on.
    EXPECT_EQ(AttachmentRules::classify("C:\\a\\B.JPEG"), K::image);
    EXPECT_EQ(AttachmentRules::classify("/a/b.m2ts"), K::video);
    EXPECT_EQ(AttachmentRules::classify("/a/b.pdf"), K::document);
    EXPECT_EQ(AttachmentRules::pickedFileName("C:\\Users\\me\\a.png"), "a.png");

    // The generic "Exception: " prefix is removed before the text is shown; text without it passes
    // unchanged.
    EXPECT_EQ(AttachmentRules::describeError(QStringLiteral("Exception: disk full")), "disk full");
    EXPECT_EQ(AttachmentRules::describeError(FableTroveException("too big")), "too big");
    EXPECT_EQ(AttachmentRules::describeError(QStringLiteral("plain")), "plain");
}

TEST(FeedbackInputRulesTest, TextLimitsAndModes)
{
    using R = FeedbackInputRules::CommentCheck;
    EXPECT_EQ(FeedbackInputRules::feedbackTextError("   ", 5), "Please enter your feedback");
    // Spaces at the ends do not count: seven characters trim to five, which is exactly the limit
    // and still allowed.
    EXPECT_EQ(FeedbackInputRules::feedbackTextError(" 12345 ", 5), std::nullopt);
    EXPECT_EQ(FeedbackInputRules::feedbackTextError("123456", 5), "Feedback too long");
    // The second argument is the number of attachments. One attachment makes a blank comment
    // acceptable, and a running upload blocks a comment that would otherwise pass.
    EXPECT_EQ(FeedbackInputRules::checkComment("  ", 1, false, 5), R::ok);
    EXPECT_EQ(FeedbackInputRules::checkComment("  ", 0, false, 5), R::empty);
    EXPECT_EQ(FeedbackInputRules::checkComment("12345", 0, false, 5), R::ok);
    EXPECT_EQ(FeedbackInputRules::checkComment("123456", 0, false, 5), R::tooLong);
    EXPECT_EQ(FeedbackInputRules::checkComment("x", 0, true, 5), R::uploading);
    // The times are in milliseconds, and three days are 259200000. From 0 the gap is one more than
    // that and the tip is due; from 1 it is exactly three days and not yet due.
    EXPECT_TRUE(FeedbackInputRules::uploadTipsDue(0, 259200001));
    EXPECT_FALSE(FeedbackInputRules::uploadTipsDue(1, 259200001));
    // One byte short of 11 x 1048576, so the result shows that the limit is rounded down to whole
    // megabytes.
    EXPECT_EQ(FeedbackInputRules::sizeLimitMb(10485760 + 1048575), 10);

    EXPECT_EQ(FeedbackModeParser::fromApi(QStringLiteral("DISABLE")), FeedbackMode::disable);
    EXPECT_EQ(FeedbackModeParser::fromApi(QStringLiteral("User")), FeedbackMode::user);
    // Unknown and absent values fall back to the default mode, so a new value from the server does
    // not break parsing.
    EXPECT_EQ(FeedbackModeParser::fromApi(QStringLiteral("other")), FeedbackMode::defaultMode);
    EXPECT_EQ(FeedbackModeParser::fromApi(std::nullopt), FeedbackMode::defaultMode);
}

TEST(FaqTest, RowsPlatformsAndKeywords)
{
    const auto f = Faq::fromJson(Json { { "title", "How to Export" }, { "answer", "Use the menu" },
        { "steps", "one\ntwo" }, { "platforms", "android,ios" }, { "keywords", "xlsx" } });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->steps, (QStringList { "one", "two" }));
    EXPECT_FALSE(f->matchesPlatform("windows"));
    // Platforms may arrive as an array as well as comma-separated text.
    EXPECT_TRUE(Faq::fromJson(Json { { "title", "t" }, { "platforms", Json::array({ "windows" }) } })
                    ->matchesPlatform("windows"));
    // Platform names are compared with their letter case, unlike keywords. An empty platform text,
    // checked next, matches every platform.
    EXPECT_FALSE(
        Faq::fromJson(Json { { "title", "t" }, { "platforms", "Windows" } })->matchesPlatform("windows"));
    EXPECT_TRUE(Faq::fromJson(Json { { "title", "t" }, { "platforms", "" } })->matchesPlatform("windows"));
    // A row without a title gives no entry, so a caller must test the result before using it.
    EXPECT_FALSE(Faq::fromJson(Json { { "answer", "no title" } }));
    // One search covers title, answer and keywords, ignoring case: the words here are found in
    // "How to Export", "Use the menu" and "xlsx" in turn.
    EXPECT_TRUE(f->matchesKeyword("export"));
    EXPECT_TRUE(f->matchesKeyword("MENU"));
    EXPECT_TRUE(f->matchesKeyword("XLSX"));
    EXPECT_FALSE(f->matchesKeyword("budget"));
    // Steps and platforms go back to the row joined.
    EXPECT_EQ(f->toDbJson()["steps"], "one\ntwo");
    EXPECT_EQ(f->toDbJson()["platforms"], "android,ios");
}

} // namespace
