// The feedback forum and the help centre through their pages against
// dovane-server's own forum: an item posted with a picture, a comment and a
// reply on it, as the app's own feedback client sends them once signed in.
#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback_lists.h"
#include "core/routes/route_names.h"
#include "real_server_app_fixture.h"
#include "ui/feedback/feedback_attachment_area.h"
#include "ui/feedback/feedback_comment_input.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_submit_page.h"
#include "ui/feedback/guide_home_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/image/image_file_dialogs.h"

#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// Posts an item with a picture, comments on it and reads it back, and in a second test swaps the
// questions file behind the help centre. Pages are held in QPointers, because several steps wait
// for a page to be destroyed as proof that it closed. The system file dialog is replaced by a
// function that hands over a prepared picture, and TearDown removes it again. Lists and comments
// are read only after their loading flag has cleared.
class FeedbackServerFlowTest : public RealServerAppFixture {
protected:
    void TearDown() override
    {
        // The window may be missing if the start failed, so the routes are popped only when there
        // is one.
        if (window)
            nav()->popUntil([](Route *) { return false; });
        // Detached tasks may still be running after the pages are gone, so they get up to 15
        // seconds to end before the base class takes down what they may use.
        pumpUntil([] { return FireAndForget::running() == 0; }, 15000);
        // The replacement is set through a static function and would otherwise outlive this test
        // and serve the next one.
        ImageFileDialogs::setOpenImages({});
        RealServerAppFixture::TearDown();
    }
    template<typename T> T *onTopOf() const
    {
        // Searches below the top route by type, and gives null when there is no route or no such
        // widget in it.
        return nav()->top() ? nav()->top()->findChild<T *>() : nullptr;
    }
    // A member and not a local, so the picture stays on disk until TearDown has run. The directory
    // is removed with the fixture.
    QTemporaryDir files;
};

TEST_F(FeedbackServerFlowTest, AnItemWithAPictureACommentAndAReplyArePostedAndReadBack)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    NamedRoutes::push(Routes::kFeedbackList,
        { { QStringLiteral("mode"), QStringLiteral("defaultMode") },
            { QStringLiteral("tab"), QStringLiteral("all") } });
    ASSERT_TRUE(onTopRoute(QStringLiteral("FeedbackListPage")));
    QPointer<FeedbackListPage> list = window->findChild<FeedbackListPage *>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->lists()->loading(); })) << toasts.join('|').toStdString();
    EXPECT_TRUE(list->lists()->items(FeedbackLists::Public).empty());

    tap(window->findChild<QWidget *>(QStringLiteral("feedback_submit_bottom")));
    ASSERT_TRUE(onTopRoute(QStringLiteral("FeedbackSubmitPage")));
    QPointer<FeedbackSubmitPage> submit = onTopOf<FeedbackSubmitPage>();
    ASSERT_TRUE(submit);
    // The picture the file dialog (the platform's) hands over.
    const QString picked = files.filePath(QStringLiteral("shot.png"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(picked));
    // The path is captured by value because the function is kept and called later, when the
    // attachment area asks for pictures.
    ImageFileDialogs::setOpenImages(
        [picked](QWidget *) -> QCoro::Task<QStringList> { co_return QStringList { picked }; });
    submit->attachmentArea()->setFocus();
    QTest::keyClick(submit->attachmentArea(), Qt::Key_Space);
    // The first picture on this install: the tips come first.
    ASSERT_TRUE(onTopRoute(QStringLiteral("upload_tips"))) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("confirm_delete_button")));
    // Waits for the upload to end and not just for the picture to appear, so that the item is sent
    // with its attachment complete.
    ASSERT_TRUE(waitFor(
        [&] {
            return submit && submit->attachmentArea()->count() == 1 && !submit->attachmentArea()->uploading();
        },
        15000))
        << toasts.join('|').toStdString();
    submit->selectType(FeedbackType::error);
    QTest::keyClicks(submit->field(), QStringLiteral("The export stops at 99%"));
    tap(submit->findChild<QWidget *>(QStringLiteral("feedback_submit_button")));
    // The submit page destroys itself after a successful post, which turns the QPointer null. A
    // page that stays open fails here with its toasts.
    ASSERT_TRUE(waitFor([&] { return !submit; }, 15000)) << toasts.join('|').toStdString();

    // Public at once, and the author's own: the list the item was posted
    // from shows it under "all" without being opened again.
    ASSERT_TRUE(list);
    // The list page stayed open below the submit page, so this waits for it to load again by
    // itself.
    ASSERT_TRUE(waitFor([&] {
        return list && !list->lists()->loading() && !list->lists()->items(FeedbackLists::Public).empty();
    })) << toasts.join('|').toStdString();
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).front().content,
        QStringLiteral("The export stops at 99%"));
    // isVisibleTo() asks about visibility relative to the list page, so the hint counts as shown
    // even if something above the list is hidden.
    for (QWidget *empty : list->findChildren<QWidget *>(QStringLiteral("feedback_list_empty")))
        EXPECT_FALSE(empty->isVisibleTo(list)) << "no \"no feedback found\" beside it";
    shot(QStringLiteral("feedback_all_after_posting.png"));
    // Tab 1 is the one that shows the user's own items.
    list->selectTab(1);
    ASSERT_TRUE(waitFor(
        [&] { return !list->lists()->loading() && !list->lists()->items(FeedbackLists::Own).empty(); }));
    // A copy, so it stays valid when the lists reload, and it serves to open the item a second
    // time below.
    const auto mine = list->lists()->items(FeedbackLists::Own).front();
    EXPECT_EQ(mine.content, QStringLiteral("The export stops at 99%"));
    EXPECT_EQ(mine.type, FeedbackType::error);
    ASSERT_TRUE(mine.attachments);
    EXPECT_EQ(mine.attachments->size(), 1u);

    list->openItem(mine);
    ASSERT_TRUE(onTopRoute(QStringLiteral("FeedbackDetailPage")));
    QPointer<FeedbackDetailPage> detail = onTopOf<FeedbackDetailPage>();
    ASSERT_TRUE(detail);
    // The QPointer is tested on each poll, since the page could go away while the wait runs.
    ASSERT_TRUE(waitFor([&] { return detail && !detail->loadingComments(); }));
    QTest::keyClicks(detail->input()->field(), QStringLiteral("More detail: it is the big book"));
    QTest::keyClick(detail->input()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return detail && detail->comments().size() == 1; }))
        << toasts.join('|').toStdString();
    // Makes the next text a reply to the only comment so far. The first comment was sent with
    // Return and this one goes through the send button, so both ways are covered.
    detail->input()->updateReplyToComment(detail->comments().front());
    QTest::keyClicks(detail->input()->field(), QStringLiteral("thanks"));
    tap(detail->findChild<QWidget *>(QStringLiteral("feedback_send_comment")));
    ASSERT_TRUE(waitFor([&] { return detail && detail->comments().size() == 2; }))
        << toasts.join('|').toStdString();
    // The reply must name the first comment as its parent, which a second plain comment would not.
    EXPECT_EQ(detail->comments()[1].parentId, detail->comments()[0].id);

    // Opened again, the floor comes back from the server as it was posted.
    nav()->pop();
    // Only when the old page is gone does opening the item again prove that the comments were
    // loaded anew.
    ASSERT_TRUE(waitFor([&] { return !detail; }));
    list->openItem(mine);
    ASSERT_TRUE(onTopRoute(QStringLiteral("FeedbackDetailPage")));
    detail = onTopOf<FeedbackDetailPage>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(
        waitFor([&] { return detail && !detail->loadingComments() && detail->comments().size() == 2; }));
    EXPECT_EQ(detail->comments()[0].content, QStringLiteral("More detail: it is the big book"));
    EXPECT_EQ(detail->comments()[1].content, QStringLiteral("thanks"));
    EXPECT_EQ(detail->comments()[1].parentId, detail->comments()[0].id);
}

// The owner's questions file is what the help centre shows, for this
// platform, and a later version of it reaches the page opened again.
TEST_F(FeedbackServerFlowTest, TheHelpCentreShowsTheOwnersQuestionsForThisPlatform)
{
    auto writeFaq = [&](const Json &faq) {
        QFile f(real.dataDir() + QStringLiteral("/faq.json"));
        // Truncate drops the old content, so a shorter second version leaves no tail of the first.
        // The file is closed when the lambda returns, before a page asks for it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dumpJsonText(faq).toUtf8());
    };
    ASSERT_NO_FATAL_FAILURE(writeFaq(Json { { "version", "3" },
        { "items",
            Json::array({ Json { { "id", "1" }, { "title", "Export to Excel" }, { "keywords", "xlsx" },
                              { "sortOrder", 1 } },
                Json { { "id", "2" }, { "title", "Phone only" },
                    { "platforms", Json::array({ "android", "ios" }) } } }) } }));
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    NamedRoutes::push(Routes::kGuideHome);
    ASSERT_TRUE(onTopRoute(QStringLiteral("GuideHomePage")));
    QPointer<GuideHomePage> guide = onTopOf<GuideHomePage>();
    ASSERT_TRUE(waitFor([&] { return guide && !guide->loading(); })) << toasts.join('|').toStdString();
    // Two questions are in the file, but the second is limited to android and ios. The first names
    // no platform and so is shown here too.
    ASSERT_EQ(guide->shown().size(), 1u);
    EXPECT_EQ(guide->shown().front().title, QStringLiteral("Export to Excel"));
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return !guide; }));

    // The new file has a higher version, 4 after 3, and replaces both old questions while server
    // and app keep running.
    ASSERT_NO_FATAL_FAILURE(writeFaq(Json {
        { "version", "4" }, { "items", Json::array({ Json { { "id", "3" }, { "title", "Backups" } } }) } }));
    NamedRoutes::push(Routes::kGuideHome);
    ASSERT_TRUE(onTopRoute(QStringLiteral("GuideHomePage")));
    guide = onTopOf<GuideHomePage>();
    ASSERT_TRUE(waitFor([&] { return guide && !guide->loading(); }));
    // One question again, so the title decides: a page still showing version 3 would also have a
    // size of 1.
    ASSERT_EQ(guide->shown().size(), 1u);
    EXPECT_EQ(guide->shown().front().title, QStringLiteral("Backups"));
}

} // namespace
