/*
 * Exercises the labs page's rows in the running app: the proxy dialog, the sync reset and the
 * image upload log. Proxies, server bills and stored traces are prepared before startApp, then the
 * page is opened and its rows are tapped. Results are read from the widgets and checked against
 * what the peer server, the proxies and the local database saw. The blocks inside a test build on
 * each other, so a filter, a counter or a noted reset carries over into the steps after it.
 */
#include "core/routes/route_names.h"
#include "core/snyc/sync_state.h"
#include "labs_flow_fixture.h"

namespace {

class LabsFlowTest : public LabsFlowFixture { };

// Two counters tell the outcomes apart: a proxy's request lines show that it was asked,
// currencyHits shows that the request went on to the server. The form's testResult is 0 before a
// test, 1 after a success and -1 after a failure.
TEST_F(LabsFlowTest, TheProxyDialogTestsAWorkingAndARefusingProxyWithoutRoutingTheApp)
{
    LocalHttpProxy working(LocalHttpProxy::Mode::Forward);
    LocalHttpProxy refusing(LocalHttpProxy::Mode::Refuse);
    ASSERT_TRUE(working.start() && refusing.start());
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openLabs());
    shot(QStringLiteral("labs_page.png"));

    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_proxy_row")));
    ASSERT_TRUE(waitFor([&] { return find<ProxySettingsPage>(QStringLiteral("proxy_settings_page")); }));
    auto *form = find<ProxySettingsPage>(QStringLiteral("proxy_settings_page"));
    // With nothing stored the form starts without a proxy and hides the host field until the
    // protocol row is tapped.
    EXPECT_FALSE(form->_hasValue()) << "no proxy stored";
    EXPECT_FALSE(form->hostField()->isVisible());
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_protocol_row")));
    ASSERT_TRUE(waitFor([&] { return form->hostField()->isVisible(); }));
    typeInto(form->hostField(), QStringLiteral("127.0.0.1"));
    typeInto(form->portField(), QString::number(working.port()) + QStringLiteral("x9"));
    // Ephemeral ports have five digits: the letter and the sixth digit are refused.
    EXPECT_EQ(form->portField()->lineEdit()->text(), QString::number(working.port()));
    typeInto(form->portField(), QString::number(working.port()));

    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_test_button")));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_test_button")));
    // Both conditions are needed: testing() is false before a test begins as well as after it
    // ends, and the result leaves 0 when there is an outcome.
    ASSERT_TRUE(waitFor([&] { return !form->testing() && form->testResult() != 0; }, 15000));
    EXPECT_EQ(form->testResult(), 1);
    EXPECT_EQ(proxyResultText(), S::proxy_test_ok());
    EXPECT_EQ(working.requestLines().size(), 1) << "a second tap during the test runs no second test";
    EXPECT_EQ(window->size(), QSize(1400, 900)) << "the dialog never resizes the window";
    shot(QStringLiteral("labs_proxy.png"));
    // The theme is switched just for runs that collect pictures. The animation has to end before
    // the shot, or it would show colours halfway between the themes, and the theme is set back
    // before the test goes on.
    if (!qEnvironmentVariableIsEmpty("DOVANE_SHOT_DIR")) {
        ThemeState::instance().setThemeId(kThemeIdDark);
        ASSERT_TRUE(waitFor([] { return !ThemeState::instance().animating(); }));
        pumpEvents(20);
        shot(QStringLiteral("labs_proxy_dark.png"));
        ThemeState::instance().setThemeId(QString());
        ASSERT_TRUE(waitFor([] { return !ThemeState::instance().animating(); }));
    }

    typeInto(form->portField(), QString::number(refusing.port()));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_test_button")));
    // A refusal can be over before the first look at testing(), so a result that is already -1
    // counts as having started too.
    ASSERT_TRUE(waitFor([&] { return form->testing(); }, 2000) || form->testResult() == -1);
    // Waits for -1 and not for any result, as the 1 of the first test may still be standing.
    ASSERT_TRUE(waitFor([&] { return !form->testing() && form->testResult() == -1; }, 15000));
    EXPECT_EQ(proxyResultText(), S::proxy_test_failed());
    EXPECT_EQ(currencyHits.load(), 1) << "only the working proxy's request reached the server";

    // Nothing was saved and the app's own requests never took a proxy.
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_cancel_button")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("proxy_settings_page")); }));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    // A sync after the cancelled dialog must raise the server's count while each proxy stays at
    // its one request line; together these show that the app's requests went straight to the
    // server.
    const auto before = server.requests().size();
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true)));
    EXPECT_GT(server.requests().size(), before);
    EXPECT_EQ(working.requestLines().size(), 1);
    EXPECT_EQ(refusing.requestLines().size(), 1);
}

// Bill 2 leaves the server after the first sync, so its missing local row at the end shows that
// the reset dropped the old rows and took what the server holds now.
TEST_F(LabsFlowTest, ASyncResetFromTheLabsPagePullsTheBillsAgainAndKeepsAnotherUsersRows)
{
    for (qint64 id = 1; id <= 3; ++id)
        sync->putBill(uid, bill(id, kBook, 20 + double(id), Bill::StatusSynced).toJson());
    // This bill is put in the local database and not on the peer server, so a reset that wiped it
    // could not pull it back unnoticed.
    Bill theirs = bill(90, 55, 9, Bill::StatusSynced);
    theirs.userid = QStringLiteral("u_other");
    saveLocal(theirs);
    startApp(QSize(1400, 900), heldAccount());
    // A sync begun by the app's start has to end first, so that the one below is the test's own.
    ASSERT_TRUE(waitFor([&] { return !DataSyncerV2::instance().isRunning(); }, 15000));
    ASSERT_TRUE(awaitTask(DataSyncerV2::instance().startSync(true)));
    ASSERT_TRUE(localRows().count(3));
    ASSERT_NO_FATAL_FAILURE(openLabs());
    sync->deleteBill(uid, 2);
    // Counted after the first sync, so that a higher number later comes from the reset.
    const auto pulls = server.requestsTo("/syncv2/pull").size();

    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_sync_reset_row")));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("confirm_delete_button")));
    // A new pull alone may still be writing its rows, and an idle syncer alone may not have begun;
    // the rows are read when both hold.
    ASSERT_TRUE(waitFor(
        [&] {
            return server.requestsTo("/syncv2/pull").size() > pulls && !DataSyncerV2::instance().isRunning();
        },
        15000));
    const auto rows = localRows();
    EXPECT_TRUE(rows.count(1) && rows.count(3));
    EXPECT_FALSE(rows.count(2)) << "pulled again from the beginning";
    EXPECT_TRUE(rows.count(90)) << "another user's bill stays";
    EXPECT_FALSE(SyncReset::allowed());

    // A second try within the minute only says so.
    toasts.clear();
    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_sync_reset_row")));
    // A dialog that must not appear cannot be waited for, so the events are given a few rounds to
    // bring it up before the check.
    pumpEvents(10);
    EXPECT_FALSE(find(QStringLiteral("dv_dialog_v2")));
}

// The list shows the newest trace first, and the checks on row 0 rest on that order: the queued t3
// at first, then t1 under the filter, then the later t9.
TEST_F(LabsFlowTest, TheUploadLogListsFiltersAndOpensATrace)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 4; ++i) {
        ImageUploadTrace t;
        t.id = QStringLiteral("t%1").arg(i);
        // One minute apart and rising: t0 is four minutes old, t1 three, t2 two and t3 one.
        t.createdAt = now - (4 - i) * 60000;
        t.status = i == 1 ? QStringLiteral("failed")
            : i == 3      ? QStringLiteral("queued")
                          : QStringLiteral("success");
        // The queued trace has no end yet. The others end 800 ms and a little after they began,
        // 801 ms for t1.
        if (i != 3)
            t.finishedAt = t.createdAt + 800 + i;
        // Chosen for round figures on the detail page: 51200 of 204800 bytes is 25.0%, and 51200
        // bytes are 50 KB, which over the 500 ms of the upload stage make 100.0 KB/s.
        t.uploadBytes = 51200;
        t.originalBytes = 204800;
        t.stages = { { QStringLiteral("compress"), 120 }, { QStringLiteral("upload"), 500 } };
        awaitTask(ImageUploadTraceDao().save(t));
    }
    startApp(QSize(1400, 900), heldAccount());
    ASSERT_NO_FATAL_FAILURE(openLabs());
    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_image_upload_row")));
    ASSERT_TRUE(waitFor([&] {
        auto *p = find<ImageUploadAnalysisPage>(QStringLiteral("image_upload_analysis_page"));
        return p && !p->loading();
    }));
    auto *log = find<ImageUploadAnalysisPage>(QStringLiteral("image_upload_analysis_page"));
    ASSERT_EQ(log->model()->rowCount(), 4);
    EXPECT_EQ(
        log->model()->rows()[0].title, S::image_upload_status_pending() + QStringLiteral(" · bill_image"));
    shot(QStringLiteral("labs_upload_log.png"));

    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("image_upload_filter")));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("image_upload_filter_failed")));
    ASSERT_TRUE(waitFor([&] { return !log->loading() && log->model()->rowCount() == 1; }));
    EXPECT_EQ(log->traces()[0].id, QStringLiteral("t1"));

    // An item view takes its mouse events on the viewport, and visualRect gives its place in the
    // viewport's coordinates.
    QListView *list = log->list();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kImageUploadTraceDetail; }));
    auto *detail = find<ImageUploadTraceDetailPage>(QStringLiteral("image_upload_trace_detail_page"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model()->rowCount(), 18);
    EXPECT_EQ(detail->model()->rows()[4].subtitle, QStringLiteral("25.0%"));
    EXPECT_EQ(detail->model()->rows()[5].subtitle, QStringLiteral("100.0 KB/s"));
    pumpEvents(20);
    shot(QStringLiteral("labs_upload_detail.png"));
    nav()->pop();

    // A trace written meanwhile shows after a pull from the top.
    ImageUploadTrace later;
    // Failed, so it passes the filter that is still on, and created at now, three minutes after
    // t1, so it comes first.
    later.id = QStringLiteral("t9");
    later.createdAt = now;
    later.status = QStringLiteral("failed");
    awaitTask(ImageUploadTraceDao().save(later));
    ASSERT_TRUE(waitFor([&] { return nav()->top() && topName() != Routes::kImageUploadTraceDetail; }));
    QWidget *vp = list->viewport();
    const QPoint from(vp->width() / 2, 10);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // The pull starts 10 pixels below the top and goes down in steps of 40, to 50, 90, 130 and
    // 170, where the button is released. The moves are built by hand so that they carry the held
    // left button.
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + QPoint(0, 40 * step);
        QMouseEvent move(
            QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(0, 160));
    ASSERT_TRUE(waitFor([&] { return !log->loading() && log->model()->rowCount() == 2; }));
    EXPECT_EQ(log->traces()[0].id, QStringLiteral("t9"));

    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("image_upload_clear")));
    ASSERT_TRUE(waitFor([&] { return !log->loading() && log->model()->rowCount() == 0; }));
    EXPECT_TRUE(find(QStringLiteral("image_upload_empty"))->isVisible());
    EXPECT_EQ(log->filter(), QStringLiteral("failed")) << "the filter stays as chosen";
}

TEST_F(LabsFlowTest, TheResetRowIsSilentWhileASyncRunsAndAbsentWhenSignedOut)
{
    startApp(QSize(1400, 900), heldAccount());
    // The start's own sync has to be over, as its end could overwrite the running state set by
    // hand below.
    ASSERT_TRUE(waitFor([&] { return !DataSyncerV2::instance().isRunning(); }, 15000));
    ASSERT_NO_FATAL_FAILURE(openLabs());
    // No sync really runs: the state alone shows the running row and makes the reset row ignore
    // the tap.
    syncStateProvider().set(SyncState { true, 0 });
    ASSERT_TRUE(waitFor([&] {
        QWidget *running = labsRow(QStringLiteral("labs_sync_running"));
        return running && running->isVisible();
    }));
    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_sync_reset_row")));
    pumpEvents(10);
    EXPECT_FALSE(find(QStringLiteral("dv_dialog_v2"))) << "ignored while a run goes on";
    EXPECT_TRUE(SyncReset::allowed()) << "and nothing was noted";
    syncStateProvider().set(SyncState { false, 0 });
    if (!qEnvironmentVariableIsEmpty("DOVANE_SHOT_DIR")) {
        ThemeState::instance().setThemeId(kThemeIdDark);
        ASSERT_TRUE(waitFor([] { return !ThemeState::instance().animating(); }));
        pumpEvents(20);
        shot(QStringLiteral("labs_page_dark.png"));
    }

    signOutLocally();
    // The proxy row is asked for as well because labsRow is also null when the page itself is
    // gone; with it present, the reset row is truly the one left out.
    ASSERT_TRUE(waitFor([&] {
        return labsRow(QStringLiteral("labs_proxy_row")) && !labsRow(QStringLiteral("labs_sync_reset_row"));
    }));
}

} // namespace
