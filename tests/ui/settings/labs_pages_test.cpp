#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/network/api_http_client.h"
#include "core/platform/platform_extension.h"
#include "labs_flow_fixture.h"
#include "ui/settings/labs/cross_platform_page.h"
#include "ui/settings/labs/vorazura_bottom_sheet.h"
#include "utils/open_panel.h"

#include <QUrl>

namespace {

class LabsPagesTest : public LabsFlowFixture {
protected:
    void TearDown() override
    {
        setUrlLauncher(nullptr);
        VoraZuraAPI::setHarmonyForTest(false);
        PlatformExtension::setHarmonyForTest(false);
        LabsFlowFixture::TearDown();
    }
    void start()
    {
        startApp(QSize(1400, 900), heldAccount());
        recordToasts();
        setUrlLauncher([this](const QUrl &u) {
            opened << u.toString();
            return true;
        });
    }
    QStringList opened;
};

TEST_F(LabsPagesTest, TheRouteSheetSwitchesTheHostAndTheFrameRateRowFlipsTheOverlay)
{
    start();
    ASSERT_NO_FATAL_FAILURE(openLabs());
    const QList<Host> hosts = ServerHostConfig::getSelectHostList();
    ASSERT_GE(hosts.size(), 2);
    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_route_row")));
    // Held, so a client built anew can't take its address; a request of the
    // app while the sheet closes may build the new one already.
    std::shared_ptr<ApiHttpClient> before = ApiHttpClient::shared();
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("network_route_1")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("network_route_1")); }));
    EXPECT_EQ(ServerHostConfig::getSelectHost(), hosts[1].host);
    EXPECT_TRUE(shownToasts.contains(S::network_route_switch()));
    EXPECT_TRUE(!ApiHttpClient::hasShared() || ApiHttpClient::shared() != before)
        << "the next request builds its client anew";
    before.reset();
    ASSERT_TRUE(waitFor([&] {
        auto *value = qobject_cast<QLabel *>(labsRow(QStringLiteral("labs_route_row_value")));
        return value && value->text() == hosts[1].label;
    }));
    // The chosen host carries the check; choosing it again still switches.
    ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_route_row")));
    ASSERT_TRUE(waitFor([&] { return find<DVTappable>(QStringLiteral("network_route_1")); }));
    EXPECT_TRUE(find<DVTappable>(QStringLiteral("network_route_1"))->isChecked());
    EXPECT_FALSE(find<DVTappable>(QStringLiteral("network_route_0"))->isChecked());
    {
        // The sheet ends below its last route (the body's bottom margin of 16),
        // not at the largest height a sheet may take.
        QWidget *last = find(QStringLiteral("network_route_%1").arg(hosts.size() - 1));
        ASSERT_TRUE(last);
        QWidget *sheet = last->parentWidget();
        while (sheet
            && !sheet->findChild<QWidget *>(
                QStringLiteral("dv_bottom_sheet_header"), Qt::FindDirectChildrenOnly))
            sheet = sheet->parentWidget();
        ASSERT_TRUE(sheet);
        const auto lastBottom = [&] { return last->mapTo(sheet, QPoint(0, last->height())).y(); };
        EXPECT_TRUE(waitFor([&] { return sheet->height() == lastBottom() + 16; }))
            << "sheet " << sheet->height() << ", last route ends at " << lastBottom();
    }
    shownToasts.clear();
    tap(find(QStringLiteral("network_route_1")));
    ASSERT_TRUE(waitFor([&] { return shownToasts.contains(S::network_route_switch()); }));

    auto *main = qobject_cast<MainWindow *>(window.get());
    ASSERT_TRUE(main);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("enable_fps")));
    const bool shownBefore = main->fpsOverlayVisible();
    for (const int expected : { 1, 0 }) {
        ASSERT_NO_FATAL_FAILURE(tapLabsRow(QStringLiteral("labs_fps_row")));
        ASSERT_TRUE(waitFor([&] { return KV::getSysInt(QStringLiteral("enable_fps")) == expected; }));
        EXPECT_EQ(main->fpsOverlayVisible(), expected == 1);
        EXPECT_EQ(labs()->fpsFlag(), expected == 1);
    }
    EXPECT_EQ(main->fpsOverlayVisible(), shownBefore);
}

TEST_F(LabsPagesTest, TheProxyFormRefusesBadFieldsSavesTrimmedAndCancelsAStoredProxy)
{
    start();
    ASSERT_NO_FATAL_FAILURE(openLabs());
    const auto openForm = [&]() -> ProxySettingsPage * {
        tapLabsRow(QStringLiteral("labs_proxy_row"));
        if (!waitFor([&] { return find<ProxySettingsPage>(QStringLiteral("proxy_settings_page")); }))
            return nullptr;
        return find<ProxySettingsPage>(QStringLiteral("proxy_settings_page"));
    };
    ProxySettingsPage *form = openForm();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_protocol_row")));
    auto *hostError = find<QLabel>(QStringLiteral("proxy_host_field_error"));
    auto *portError = find<QLabel>(QStringLiteral("proxy_port_field_error"));
    const struct {
        const char *host;
        const char *port;
        QString hostMessage;
        QString portMessage;
    } refused[] = {
        { "", "", S::proxy_domain_empty(), S::proxy_port_empty() },
        { " 127.0.0.1", "80", S::proxy_domain_wrong(), QString() },
        { "localhost", "80", S::proxy_domain_wrong(), QString() },
        { "10.0.0.1", "", QString(), S::proxy_port_empty() },
    };
    for (const auto &c : refused) {
        typeInto(form->hostField(), QString::fromLatin1(c.host));
        typeInto(form->portField(), QString::fromLatin1(c.port));
        ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_save_button")));
        EXPECT_EQ(hostError->isVisible() ? hostError->text() : QString(), c.hostMessage) << c.host;
        EXPECT_EQ(portError->isVisible() ? portError->text() : QString(), c.portMessage) << c.host;
        QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused, (c.portMessage.isEmpty() ? form->hostField() : form->portField())->lineEdit())
            << "the last failing field has the focus";
        EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    }
    typeInto(form->hostField(), QStringLiteral("proxy.my-corp.example"));
    typeInto(form->portField(), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_save_button")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("proxy_settings_page")); }));
    EXPECT_EQ(KV::getSysString(QStringLiteral("server_proxy")), QStringLiteral("proxy.my-corp.example:0"));
    EXPECT_TRUE(shownToasts.contains(S::proxy_save_success()));

    // Opened again: the stored proxy in the fields; off and saved removes it.
    form = openForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->_hasValue());
    EXPECT_EQ(form->hostField()->lineEdit()->text(), QStringLiteral("proxy.my-corp.example"));
    EXPECT_EQ(form->portField()->lineEdit()->text(), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_protocol_row")));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("proxy_save_button")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("proxy_settings_page")); }));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
    EXPECT_TRUE(shownToasts.contains(S::proxy_cancel_success()));
}

TEST_F(LabsPagesTest, TheCrossPlatformPageListsThePlatformsAndOpensOnlyWebAddresses)
{
    start();
    for (LeftSideItemWidget *item : home()->leftSide()->items())
        if (item->key() == HomeNavKey::settings)
            tap(item);
    ASSERT_TRUE(waitFor([&] {
        SettingsPageContent *s = settings();
        return s && s->loaded() && s->column()
            && s->column()->findChild<QWidget *>("settings_cross_platform");
    }));
    tap(settings()->column()->findChild<QWidget *>(QStringLiteral("settings_cross_platform")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("cross_platform_page")); }));
    QWidget *page = find(QStringLiteral("cross_platform_page"));
    const auto row = [&](const QString &id) { return page->findChild<QWidget *>(id); };
    ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("cross_platform_item_6")); }));
    EXPECT_FALSE(row(QStringLiteral("cross_platform_item_7")))
        << "seven platforms; More Platforms is not listed";
    EXPECT_TRUE(row(QStringLiteral("cross_platform_login_record"))) << "signed in: the devices row";
    EXPECT_FALSE(row(QStringLiteral("cross_platform_appstore_score"))) << "no store on this desktop";
    shot(QStringLiteral("labs_cross_platform.png"));

    tap(row(QStringLiteral("cross_platform_item_2")));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened[0].startsWith(DeploySettings::value(QStringLiteral("help_site_url"))
        + QStringLiteral("/change-log/change_log_pc.html")));
    tap(row(QStringLiteral("cross_platform_item_3")));
    ASSERT_TRUE(waitFor([&] { return shownToasts.contains(S::cross_platform_link_android()); }));
    EXPECT_EQ(opened.size(), 1) << "an instruction opens nothing";
}

TEST_F(LabsPagesTest, TheCompanionSheetOpensOnlyWebLinksAndCanBeHiddenForGood)
{
    start();
    // This desktop offers no list: nothing opens.
    bool disabledCalled = false;
    fireAndForget(VoraZuraBottomSheet::show(window.get(), [&] { disabledCalled = true; }), "test");
    pumpEvents(10);
    EXPECT_FALSE(find(QStringLiteral("vorazura_sheet")));

    VoraZuraAPI::setHarmonyForTest(true);
    PlatformExtension::setHarmonyForTest(true);
    DeploySettings::overrideForTest(QStringLiteral("config_host"), server.baseUrl());
    server.route("/vorazura.json", [](const PeerRequest &) {
        Json items = Json::array();
        items.push_back({ { "package", "a" }, { "name", "Alpha" }, { "url", "https://alpha.example/app" } });
        items.push_back({ { "package", "b" }, { "name", "Beta" }, { "marketurl", "javascript:alert(1)" } });
        items.push_back({ { "package", "c" }, { "name", "Gamma" }, { "url", "file:///etc/passwd" } });
        return PeerResponse::json(Json { { "enable", true }, { "items", items } });
    });
    fireAndForget(VoraZuraBottomSheet::show(window.get(), [&] { disabledCalled = true; }), "test");
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("vorazura_app_2")); }));
    EXPECT_EQ(VoraZuraBottomSheet::fallbackLetter(QString()), QStringLiteral("A"));
    EXPECT_EQ(VoraZuraBottomSheet::fallbackStyle(6), VoraZuraBottomSheet::fallbackStyle(0));
    shot(QStringLiteral("labs_companion_apps.png"));

    tap(find(QStringLiteral("vorazura_app_0")));
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://alpha.example/app")));
    tap(find(QStringLiteral("vorazura_app_1")));
    ASSERT_TRUE(waitFor([&] { return shownToasts.contains(S::vorazura_open_failed()); }));
    shownToasts.clear();
    tap(find(QStringLiteral("vorazura_app_2")));
    ASSERT_TRUE(waitFor([&] { return shownToasts.contains(S::vorazura_open_failed()); }));
    EXPECT_EQ(opened.size(), 1) << "a script link and a file address open nothing";

    tap(find(QStringLiteral("vorazura_disable")));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("vorazura_sheet")); }));
    EXPECT_TRUE(disabledCalled);
    EXPECT_TRUE(VoraZuraAPI::isDisabled());
}

} // namespace
