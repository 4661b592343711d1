/*
 * Drives the feedback, help centre and log pages through routes, clicks and key presses against a
 * peer service run by the test, then checks both what the pages hold and what the service
 * received. The fixture points the client at that service, opens pages by route name and winds
 * everything down in a fixed order. Loads run in the background, so a test typically opens a page,
 * waits on a condition while events are pumped, and then asserts. Pages are held through guarded
 * pointers that turn null when the page is destroyed, which is also how a test sees that a page
 * has closed.
 */
#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback_lists.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/routes/route_names.h"
#include "generated/l10n/s.h"
#include "peer/feedback_peer.h"
#include "services/fabletrove/fabletrove_client.h"
#include "support/presenter_fixture.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/feedback/feedback_attachment_area.h"
#include "ui/feedback/feedback_card_list.h"
#include "ui/feedback/feedback_comment_input.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_entry_page.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_submit_page.h"
#include "ui/feedback/guide_home_page.h"
#include "ui/feedback/user_log_page.h"
#include "ui/navigator/nav_host.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/image_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The client's configuration and the peer are both built from this pair, so the two sides agree
// without either value being repeated.
const QByteArray kKey = "00112233445566778899aabbccddeeff";
const QByteArray kSecret = "0123456789abcdef0123456789abcdef";

// Builds one pending item in the service's JSON form. The default author differs from the
// signed-in user "me", so such items count as someone else's. Both timestamps are the same for
// every item, so a test can't use them to tell items apart by age.
Json item(int id, const std::string &content, const std::string &author = "someone")
{
    return Json { { "id", std::to_string(id) }, { "content", content }, { "status", "PENDING" },
        { "type", "ADVICE" }, { "author", Json { { "id", author }, { "username", "Bo" } } },
        { "createdAt", "2024-03-05T09:05:07.000Z" }, { "updatedAt", "2024-03-05T09:05:07.000Z" } };
}

// Shared ground for the tests below: a navigator host, a configured client and a peer answering
// for the feedback service. Client, key-value store and theme are reached through global access,
// so what a test changes there has to be put back.
class FeedbackPagesTest : public NavHost<PresenterFixture> {
protected:
    // DOVANE_SHOT_DIR set: the window is saved there as NAME.png.
    void shot(const char *name)
    {
        const QByteArray dir = qgetenv("DOVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // Events run for a moment before the grab, so that the picture shows the page after
        // pending layout and painting.
        pumpEvents(200);
        host->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromLatin1(name) + ".png");
    }
    // The base set-up comes first because the client's address is taken from the fixture's server.
    // The user id "me" given here is what separates the own list from other people's items.
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        FableTroveConfig c;
        c.baseUrl = server.baseUrl();
        c.apiKey = kKey;
        c.apiSecret = kSecret;
        c.appMarket = "vudido";
        c.timeout = 5;
        FableTroveClient::instance().init(c, FableTroveUser { "me", "Amy", std::nullopt });
        // The upload tips were seen a moment ago.
        KV::saveSysInt(QStringLiteral("fabletrove_upload_tips_show"), kStart);
    }
    // The order matters: pages are popped first so that they start nothing new, then the
    // background tasks are waited for, and the client is reset last, after the base has been torn
    // down.
    void TearDown() override
    {
        // The pages' loads (the project configuration among them) end
        // before the service, the database and the client go away.
        if (nav)
            nav->popUntil([](Route *) { return false; });
        pumpUntil([] { return FireAndForget::running() == 0; }, 15000);
        // A picker installed by one test would otherwise still answer in the next.
        ImageFileDialogs::setOpenImages({});
        NavHost<PresenterFixture>::TearDown();
        FableTroveClient::instance().resetForTest();
    }
    // Writes a small real PNG and returns its path. The counter is raised before use, so the first
    // file of a test is shot1.png, a name the submit test checks for.
    QString image()
    {
        const QString path = files.filePath(QStringLiteral("shot%1.png").arg(++_n));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(path);
        return path;
    }
    // Pushes the list route with the given tab, "all" or "mine", and returns the page found. A
    // value is returned, so a fatal assertion can't be used here: a missing page is reported but
    // null still comes back, and callers have to check it.
    FeedbackListPage *openList(const char *tab = "all")
    {
        NamedRoutes::push(Routes::kFeedbackList,
            { { QStringLiteral("mode"), QStringLiteral("defaultMode") },
                { QStringLiteral("tab"), QString::fromLatin1(tab) } },
            nav);
        auto *page = find<FeedbackListPage>();
        EXPECT_NE(page, nullptr);
        return page;
    }

    FeedbackPeer peer { server, kKey, kSecret };
    QTemporaryDir files;
    int _n = 0;
};

// A list that could not load is no empty list: it says what failed, in
// place of "no feedback found", and its retry lists what the service has.
TEST_F(FeedbackPagesTest, AListThatCouldNotLoadSaysSoInsteadOfEmptyAndRetries)
{
    // Stored before the server stops, so that the retry has exactly one item to find.
    peer.addForumItem(item(900, "someone else's idea"));
    server.stop();
    QStringList shown;
    // Toasts raised from here on are collected, to show later that the failure isn't announced a
    // second time.
    setToastSink([&shown](const ToastRequest &r) { shown << r.text; });
    QPointer<FeedbackListPage> list = openList("all");
    ASSERT_TRUE(list);
    ServerUnreachableNotice *notice = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The page may hold more than one notice, so the one that isn't hidden within the page is
        // picked. Visibility is asked relative to the page, not the screen.
        for (auto *n : list->findChildren<ServerUnreachableNotice *>())
            if (n->isVisibleTo(list))
                notice = n;
        return notice != nullptr;
    }));
    // Formatting the message with an empty reason gives its fixed beginning, so the check holds
    // whatever reason follows.
    EXPECT_TRUE(notice->text().startsWith(S::feedback_load_failed(QString())))
        << notice->text().toStdString();
    for (QWidget *empty : list->findChildren<QWidget *>(QStringLiteral("feedback_list_empty")))
        EXPECT_FALSE(empty->isVisibleTo(list)) << "not the empty-list hint";
    shot("feedback_list_offline");
    // The notice is the one message: no toast says it again.
    pumpEvents(10);
    EXPECT_EQ(shown + toasts, QStringList());
    // The sink refers to a local list, so it is taken out before that list goes out of scope.
    setToastSink({});

    ASSERT_TRUE(server.restart());
    QWidget *retry = notice->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(waitFor([&] { return list && list->lists()->items(FeedbackLists::Public).size() == 1; }));
    EXPECT_FALSE(notice->isVisibleTo(list));
}

TEST_F(FeedbackPagesTest, SubmitWithAnImageThenCommentAndReplyShowInTheLists)
{
    // This service reviews an item before it is public.
    peer.setReviewsFirst(true);
    peer.addForumItem(item(900, "someone else's idea"));
    QPointer<FeedbackListPage> list = openList("all");
    ASSERT_TRUE(waitFor([&] { return list && list->lists()->items(FeedbackLists::Public).size() == 1; }));

    shot("feedback_list_public");
    tap(find<QWidget>(QStringLiteral("feedback_submit_bottom")));
    QPointer<FeedbackSubmitPage> submit = find<FeedbackSubmitPage>();
    ASSERT_TRUE(submit);
    EXPECT_EQ(topName(), Routes::kFeedbackSubmit);

    const QString picked = image();
    // The picker is replaced by one that answers at once with the prepared file, so no dialog
    // opens. The path is captured by value and stays with the stored function.
    ImageFileDialogs::setOpenImages(
        [picked](QWidget *) -> QCoro::Task<QStringList> { co_return QStringList { picked }; });
    submit->attachmentArea()->setFocus();
    QTest::keyClick(submit->attachmentArea(), Qt::Key_Space);
    // A count of one isn't enough: the upload must have ended too, or the submission below could
    // start without the finished attachment.
    ASSERT_TRUE(waitFor([&] {
        return submit && submit->attachmentArea()->count() == 1 && !submit->attachmentArea()->uploading();
    }));
    ASSERT_EQ(peer.uploads().size(), 1);

    submit->selectType(FeedbackType::error);
    // The spaces at both ends are deliberate: the own list is later expected to hold the text
    // without them.
    QTest::keyClicks(submit->field(), QStringLiteral("  The export stops at 99%  "));
    shot("feedback_submit");
    // The creation and the public list's reload share the path.
    const int asked = peer.requestCount("/api/v2/feedbacks");
    tap(find<QWidget>(QStringLiteral("feedback_submit_button")));
    // The page closes itself after a successful submission, and the guarded pointer turning null
    // is the sign of it.
    ASSERT_TRUE(waitFor([&] { return !submit; }));

    // The new item is on top of the own list at once, and not in the public
    // one, which is asked again and lists what the service shows.
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] {
        return list && !list->lists()->loading() && peer.requestCount("/api/v2/feedbacks") == asked + 2;
    }));
    // This is a reference into the lists' own storage, so it is read before the tab change below,
    // which can load the list again.
    const auto &own = list->lists()->items(FeedbackLists::Own);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front().content, QStringLiteral("The export stops at 99%"));
    EXPECT_EQ(own.front().type, FeedbackType::error);
    ASSERT_TRUE(own.front().attachments);
    ASSERT_EQ(own.front().attachments->size(), 1u);
    // Only the file's name leaves the machine, never its folder.
    EXPECT_EQ(own.front().attachments->front().fileName, QStringLiteral("shot1.png"));
    // Still one: the new item waits for review, so the reloaded public list holds just the item
    // added at the start.
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 1u);

    list->selectTab(1);
    ASSERT_TRUE(waitFor([&] { return !list->lists()->loading(); }));
    // The id is kept to prove at the end that the row whose comment count changed is this same
    // item.
    const QString id = list->lists()->items(FeedbackLists::Own).front().id;
    list->openItem(list->lists()->items(FeedbackLists::Own).front());
    QPointer<FeedbackDetailPage> detail = find<FeedbackDetailPage>();
    ASSERT_TRUE(detail);
    // The first load of comments has to end before anything is typed, so that the counts below
    // come from the sent comments.
    ASSERT_TRUE(waitFor([&] { return detail && !detail->loadingComments(); }));

    QTest::keyClicks(detail->input()->field(), QStringLiteral("More detail: it is the big book"));
    // The first comment is sent with Return and the reply further down with the button, so both
    // ways of sending are covered.
    QTest::keyClick(detail->input()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return detail && detail->comments().size() == 1; }));
    EXPECT_TRUE(detail->input()->field()->toPlainText().isEmpty());

    // Puts the input into reply mode for the first comment; the next text sent then carries that
    // comment's id as its parent.
    detail->input()->updateReplyToComment(detail->comments().front());
    QTest::keyClicks(detail->input()->field(), QStringLiteral("thanks"));
    tap(find<QWidget>(QStringLiteral("feedback_send_comment")));
    ASSERT_TRUE(waitFor([&] { return detail && detail->comments().size() == 2; }));
    // Comments and replies lie in one flat sequence, a reply straight after its parent. Here index
    // 0 is the comment with one loaded reply, and index 1 is that reply, marked as the last of its
    // group.
    const auto &floor = detail->comments();
    EXPECT_EQ(floor[0].loadedReplyCount, 1);
    EXPECT_EQ(floor[1].parentId, floor[0].id);
    EXPECT_TRUE(floor[1].isLastReply);
    ASSERT_EQ(peer.createdComments().size(), 2);
    // Checks the request as the service got it, not just the page's own view of the reply.
    EXPECT_EQ(peer.createdComments()[1]["parentId"], floor[0].id.toStdString());
    shot("feedback_detail_floors");
    nav->pop();
    pumpEvents(300);
    shot("feedback_list_mine");

    // The list follows the comment count the detail page reported.
    EXPECT_EQ(list->lists()->items(FeedbackLists::Own).front().id, id);
    // The reply counts as well: one comment plus one reply gives 2.
    EXPECT_EQ(list->lists()->items(FeedbackLists::Own).front().commentCount, 2);
}

// The platform's picture dialog, opened from the attachment area, is painted
// in the app's colours, light and dark, not left black by the page's own
// transparent scroll area.
TEST_F(FeedbackPagesTest, ThePictureDialogHasTheAppsColoursLightAndDark)
{
    NamedRoutes::push(Routes::kFeedbackSubmit, {}, nav);
    QPointer<FeedbackSubmitPage> submit = find<FeedbackSubmitPage>();
    ASSERT_TRUE(submit);
    for (const char *themeId : { "white", "dblack" }) {
        ThemeState::instance().setThemeId(QString::fromLatin1(themeId));
        pumpEvents(5);
        const QColor window = currentTheme().palette().color(QPalette::Window);
        // A default-constructed colour is invalid, which serves as the mark that the dialog hasn't
        // been looked at yet.
        QColor seen;
        QString shown;
        // The dialog waits for an answer in its own loop: looked at there, then closed.
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up are ignored, and the timer tries again 20 ms
            // later.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the grab, so a further tick can't look at the same dialog twice.
            look.stop();
            const QImage drawn = dialog->grab().toImage();
            // A point two pixels from the left edge, halfway down, lies in the dialog's margin and
            // so shows its background rather than a control. In an image 400 pixels high it is (2,
            // 200).
            seen = drawn.pixelColor(2, drawn.height() / 2);
            const QByteArray dir = qgetenv("DOVANE_SHOT_DIR");
            if (!dir.isEmpty())
                drawn.save(QString::fromUtf8(dir)
                    + QStringLiteral("/feedback_picture_dialog_%1.png").arg(QString::fromLatin1(themeId)));
            dialog->reject();
        });
        look.start();
        submit->attachmentArea()->setFocus();
        QTest::keyClick(submit->attachmentArea(), Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return seen.isValid(); })) << themeId;
        look.stop();
        // Names are compared in the #rrggbb form, so a difference in alpha alone doesn't count.
        EXPECT_EQ(seen.name(), window.name()) << themeId;
        // The dialog must be gone before the theme changes again, or the next round could find the
        // old one.
        ASSERT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); })) << themeId;
    }
    // The theme state is shared by the whole process, so the last theme of the loop must not stay
    // set for later tests.
    ThemeState::instance().setThemeId(QString());
}

TEST_F(FeedbackPagesTest, SubmitRefusesBlankTextAndCutsOverlongText)
{
    QPointer<FeedbackListPage> list = openList("mine");
    // A widget has keyboard focus only while its window is active, so without this the focus check
    // below could fail for reasons unrelated to the page.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    tap(find<QWidget>(QStringLiteral("feedback_submit_bottom")));
    QPointer<FeedbackSubmitPage> submit = find<FeedbackSubmitPage>();
    ASSERT_TRUE(submit);
    QTest::keyClicks(submit->field(), QStringLiteral("   "));
    // Called directly, so the refusal is shown to come from the submission itself and not from the
    // state of a button.
    submit->submit();
    pumpEvents(5);
    auto *error = find<QLabel>(QStringLiteral("feedback_submit_error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Please enter your feedback"));
    EXPECT_TRUE(submit->field()->hasFocus());
    // A text one past the limit is cut at the limit as it is typed.
    submit->field()->setPlainText(QString(3001, QLatin1Char('x')));
    EXPECT_EQ(submit->field()->toPlainText().size(), 3000);
    submit->submit();
    // The cut text is accepted: 3001 characters became 3000, and the page closes as it does after
    // any successful submission.
    ASSERT_TRUE(waitFor([&] { return !submit; }));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lists()->items(FeedbackLists::Own).front().content.size(), 3000);
}

TEST_F(FeedbackPagesTest, PagesOfTwentyKeepHasMoreAndASearchKeepsItsKeyword)
{
    // Of the 25 items, the odd ids 1 to 23 contain "crash", which makes 12 matches. All 25 fill
    // one page of 20 and leave 5 for the second.
    for (int i = 0; i < 25; ++i)
        peer.addForumItem(item(i, i % 2 ? "crash on start" : "other"));
    QPointer<FeedbackListPage> list = openList("all");
    ASSERT_TRUE(waitFor([&] {
        return list && !list->lists()->loading() && !list->lists()->items(FeedbackLists::Public).empty();
    }));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 20u);
    EXPECT_TRUE(list->lists()->hasMore(FeedbackLists::Public));
    // Passing false fetches the next page and appends it: 20 + 5 = 25, after which nothing more is
    // left to fetch.
    awaitTask(list->lists()->load(false));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 25u);
    EXPECT_FALSE(list->lists()->hasMore(FeedbackLists::Public));
    const auto &rows = list->view(0)->rowsModel()->rows();
    ASSERT_FALSE(rows.empty());
    // The row model ends with a footer row after the items, so its row count isn't the item count.
    EXPECT_EQ(rows.back().kind, FeedbackRow::Kind::footer);

    awaitTask(list->lists()->search(QStringLiteral("crash")));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 12u);
    // Passing true starts again from the first page. The result stays at 12; had the keyword been
    // lost, the first page would hold 20.
    awaitTask(list->lists()->load(true));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 12u);
}

// A search typed while the next page loads takes over: the page that lands
// late is dropped, and the list and its next page are the search's alone.
TEST_F(FeedbackPagesTest, ASearchDuringAPageLoadTakesOver)
{
    // The odd ids 1 to 43 give 22 matches among 45 items, so the search itself needs two pages, 20
    // and 2, and its paging can be checked as well.
    for (int i = 0; i < 45; ++i)
        peer.addForumItem(item(i, i % 2 ? "crash on start" : "other"));
    QPointer<FeedbackListPage> list = openList("all");
    ASSERT_TRUE(waitFor([&] {
        return list && !list->lists()->loading() && list->lists()->items(FeedbackLists::Public).size() == 20u;
    }));
    // Set once the first page is in, so that the delay meets the second page's request and not the
    // first.
    server.setFault("/api/v2/feedbacks", PeerFault::Delay, 1, 1500);
    // Scrolled to the end, the next page starts; the search is typed and sent
    // while it still waits.
    auto *view = find<QAbstractScrollArea>(QStringLiteral("feedback_public_list"));
    ASSERT_NE(view, nullptr);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/api/v2/feedbacks").size() >= 2; }));
    // Without a load still under way the search wouldn't overlap anything, and the test would pass
    // without showing what it is about.
    ASSERT_TRUE(list->lists()->loading());
    auto *field = find<QLineEdit>(QStringLiteral("feedback_search_field"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("crash"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/api/v2/feedbacks").size() >= 3; }))
        << "the search was dropped";
    // The late page of the old list lands after the search's answer.
    ASSERT_TRUE(waitFor([&] { return !list->lists()->loading(); }));
    // Waits for the delayed request's task as well. Checking earlier could miss rows that it adds
    // late.
    pumpUntil([] { return FireAndForget::running() == 0; }, 5000);
    // This holds for an empty list too, so it is used together with a check of the size.
    const auto onlyCrashes = [&] {
        for (const Feedback &f : list->lists()->items(FeedbackLists::Public))
            if (!f.content.contains(QStringLiteral("crash")))
                return false;
        return true;
    };
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 20u);
    EXPECT_TRUE(onlyCrashes()) << "the late page of the old list was dropped";
    EXPECT_FALSE(list->lists()->loading());
    awaitTask(list->lists()->load(false));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 22u) << "the search's second page";
    EXPECT_TRUE(onlyCrashes());
}

TEST_F(FeedbackPagesTest, AFailedLoadKeepsTheListAndSaysWhy)
{
    peer.addForumItem(item(1, "one"));
    QPointer<FeedbackListPage> list = openList("all");
    ASSERT_TRUE(waitFor([&] { return list && list->lists()->items(FeedbackLists::Public).size() == 1; }));
    // Queued after the first load has succeeded, so the failure meets the reload.
    peer.queueRaw(500, R"({"code":"BOOM","message":"服务器错误"})");
    QString said;
    // The page is the context object, so the connection ends with it.
    QObject::connect(list->lists(), &FeedbackLists::failed, list, [&](const QString &m) { said = m; });
    awaitTask(list->lists()->load(true));
    EXPECT_TRUE(said.startsWith(S::feedback_load_failed(QString())));
    EXPECT_EQ(list->lists()->items(FeedbackLists::Public).size(), 1u);
    EXPECT_FALSE(list->lists()->loading());
}

TEST_F(FeedbackPagesTest, DetailByIdLoadsTheItemAndASortChangeDuringALoadReloads)
{
    peer.addForumItem(item(7, "by id"));
    Json floors = Json::array();
    // The outer array holds pages of comments, here a single one marked as the last. Within it a
    // comment carries its replies as a page of their own, empty in this case.
    floors.push_back(
        Json { { "content",
                   Json::array({ Json { { "id", "m1" }, { "content", "first" },
                       { "author", Json { { "id", "a" } } }, { "createdAt", "2024-03-05T09:05:07.000Z" },
                       { "replies", Json { { "content", Json::array() }, { "totalElements", 0 } } } } }) },
            { "last", true } });
    peer.setCommentFloors(QStringLiteral("7"), floors);
    NamedRoutes::push(Routes::kFeedbackDetail, { { QStringLiteral("id"), QStringLiteral("7") } }, nav);
    QPointer<FeedbackDetailPage> detail = find<FeedbackDetailPage>();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->loadingComments());
    // Changed while the first load is still running, which the line above has made sure of.
    detail->setSort(QStringLiteral("created_desc"));
    ASSERT_TRUE(waitFor([&] {
        // Two requests mean the first load and the one for the new order; a sort change ignored
        // during the load would leave the count at 1.
        return detail && detail->item() && peer.requestCount("/api/v2/feedbacks/7/comments/floor") == 2
            && !detail->loadingComments();
    }));
    EXPECT_EQ(detail->item()->content, QStringLiteral("by id"));
    // One and not two: the reload replaces the comments of the first load instead of adding to
    // them.
    EXPECT_EQ(detail->comments().size(), 1u);
    EXPECT_FALSE(detail->hasMoreComments());
}

TEST_F(FeedbackPagesTest, HelpCentreKeepsItsCacheWhenTheRefreshFailsAndFiltersByPlatform)
{
    // The first entry names no platform and is shown; the second is limited to Android and iOS, so
    // a desktop run leaves it out.
    peer.setFaq(Json { { "version", "3" },
        { "items",
            Json::array({ Json { { "id", "1" }, { "title", "Export to Excel" }, { "keywords", "xlsx" } },
                Json { { "id", "2" }, { "title", "Phone only" },
                    { "platforms", Json::array({ "android", "ios" }) } } }) } });
    NamedRoutes::push(Routes::kGuideHome, {}, nav);
    QPointer<GuideHomePage> guide = find<GuideHomePage>();
    ASSERT_TRUE(waitFor([&] { return guide && !guide->loading(); }));
    ASSERT_EQ(guide->shown().size(), 1u);
    shot("guide_faq");
    // The version is stored along with the list, and the second visit below relies on that stored
    // copy.
    EXPECT_EQ(KV::getSysString(QStringLiteral("fabletrove_faq_version")), QStringLiteral("3"));
    // The title doesn't contain "xlsx", so the match comes from the entry's keywords, with the
    // surrounding blanks and the letter case ignored.
    guide->setKeyword(QStringLiteral("  XLSX "));
    EXPECT_EQ(guide->shown().size(), 1u);
    guide->setKeyword(QStringLiteral("   "));
    EXPECT_EQ(guide->list()->model()->rowCount(), 1); // no submit card for blanks
    nav->pop();
    pumpEvents(5);

    // Offline: the cached list shows.
    peer.queueRaw(500, "not json");
    NamedRoutes::push(Routes::kGuideHome, {}, nav);
    guide = find<GuideHomePage>();
    ASSERT_TRUE(waitFor([&] { return guide && !guide->loading(); }));
    ASSERT_EQ(guide->shown().size(), 1u);
    EXPECT_EQ(guide->shown().front().title, QStringLiteral("Export to Excel"));
    guide->setKeyword(QStringLiteral("nothing like it"));
    EXPECT_EQ(guide->list()->model()->rowCount(), 1); // only the submit card
}

TEST_F(FeedbackPagesTest, LogViewerShowsTheUsersNewest400AndNarrowsByTag)
{
    // The tags repeat in threes: BillDelete, SwitchLocation, none. With 405 rows the newest 400
    // are m5 to m404, so m0 to m4 fall outside the first view.
    for (int i = 0; i < 405; ++i)
        putRow(QStringLiteral("user_log"),
            Json { { "logid", i + 1 }, { "userid", uid.toStdString() }, { "time", 1000 + i },
                { "tag", i % 3 == 0 ? Json("BillDelete") : (i % 3 == 1 ? Json("SwitchLocation") : Json()) },
                { "message", "m" + std::to_string(i) } });
    // Newer than the user's own rows. If the query ignored the user, this row would come first and
    // add a tag.
    putRow(QStringLiteral("user_log"),
        Json { { "logid", 9999 }, { "userid", "somebody" }, { "time", 99999 }, { "tag", "Other" },
            { "message", "x" } });
    NamedRoutes::push(Routes::kUserLog, {}, nav);
    QPointer<UserLogPage> page = find<UserLogPage>();
    ASSERT_TRUE(waitFor([&] { return page && !page->loading(); }));
    ASSERT_EQ(page->logs().size(), 400u);
    EXPECT_EQ(page->logs().front().message, QStringLiteral("m404"));
    // The order is that of first appearance from the newest row down: m404 has no tag, m403 has
    // SwitchLocation and m402 has BillDelete.
    EXPECT_EQ(page->tags(), (QStringList { "SwitchLocation", "BillDelete" }));
    // One more than the tags: two tags give three chips, and one tag gives two further down.
    EXPECT_EQ(page->chips().size(), 3);
    shot("user_log");
    page->selectTag(QStringLiteral("BillDelete"));
    ASSERT_TRUE(waitFor([&] { return page && !page->loading() && page->selectedTag(); }));
    // The multiples of 3 from 0 to 402 number 135. Two of them, m0 and m3, lie outside the newest
    // 400, so choosing a tag queries the log again rather than filtering the rows on show, which
    // would give 133.
    ASSERT_TRUE(waitFor([&] { return page->logs().size() == 135u; }));
    EXPECT_EQ(page->tags(), QStringList { "BillDelete" });
    EXPECT_EQ(page->chips().size(), 2);
}

TEST_F(FeedbackPagesTest, TheEntryPageShowsTheListInTheServersModeOrTheNotice)
{
    // One round per answer of the service. The mixed letter case of the answers shows that case is
    // ignored, while an unknown answer and a failed call both fall back to the segmented list.
    struct Case {
        const char *answer; // none: the call fails
        const char *shown;
        const char *list; // what the list holds: its segmented title or one title
    } cases[] = {
        { "DISABLE", "feedback_disabled", nullptr },
        { "User", "feedback_list_page", "mine" },
        { "something else", "feedback_list_page", "segments" },
        { nullptr, "feedback_list_page", "segments" },
    };
    for (const Case &c : cases) {
        const std::optional<std::string> answer
            = c.answer ? std::optional<std::string>(c.answer) : std::nullopt;
        // The qualified name is needed because this fixture has its own member called peer, which
        // hides the base's. The answer is captured by value, since the handler remains registered
        // after the round ends.
        ApiFixture::peer->addOperation(
            "client/checkfeedback2", [answer](const PeerRequest &, const QString &) {
                if (!answer)
                    return PeerResponse::text("not json", 500);
                return apiOk(Json { { "v", *answer } });
            });
        NamedRoutes::push(Routes::kFeedbackEntry, {}, nav);
        QPointer<FeedbackEntryPage> entry = find<FeedbackEntryPage>();
        ASSERT_TRUE(entry) << c.shown;
        ASSERT_TRUE(waitFor([&] {
            return entry && entry->shown() && entry->shown()->objectName() == c.shown;
        })) << (c.answer ? c.answer : "failure");
        if (c.list) {
            auto *list = qobject_cast<FeedbackListPage *>(entry->shown());
            ASSERT_NE(list, nullptr);
            // The "all" tab exists just in the segmented title, so finding it tells the two forms
            // of the list apart.
            const bool segments = entry->findChild<QWidget *>(QStringLiteral("feedback_tab_all")) != nullptr;
            EXPECT_EQ(segments, QLatin1String(c.list) == QLatin1String("segments")) << c.answer;
            // Index 1 is the own list and 0 the public one, where the segmented form starts.
            EXPECT_EQ(list->lists()->tab(), QLatin1String(c.list) == QLatin1String("mine") ? 1 : 0);
        }
        nav->pop();
        // The old entry page has to be destroyed first, or the next round's lookup could return it
        // instead of the new one.
        pumpUntil([&] { return !entry; }, 5000);
    }
}

// The help centre's way to the forum goes through the entry page, so the
// server's "disable" holds there too.
TEST_F(FeedbackPagesTest, TheHelpCentresForumActionAppliesTheServersMode)
{
    ApiFixture::peer->addOperation("client/checkfeedback2", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "v", "disable" } });
    });
    NamedRoutes::push(Routes::kGuideHome, {}, nav);
    QPointer<GuideHomePage> guide = find<GuideHomePage>();
    ASSERT_TRUE(waitFor([&] { return guide && !guide->loading(); }));
    tap(guide->findChild<QWidget *>(QStringLiteral("guide_open_forum")));
    ASSERT_TRUE(waitFor([&] { return find<FeedbackEntryPage>() != nullptr; }));
    QPointer<FeedbackEntryPage> entry = find<FeedbackEntryPage>();
    ASSERT_TRUE(waitFor([&] {
        return entry && entry->shown() && entry->shown()->objectName() == QLatin1String("feedback_disabled");
    }));
    // The list page isn't created at all when the service disables feedback, rather than being
    // built and covered by the notice.
    EXPECT_EQ(find<FeedbackListPage>(), nullptr);
}

} // namespace
