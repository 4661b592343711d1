// Choosing an own server whose certificate this computer does not know: the
// sheet shows the host and fingerprint to compare, a confirmed certificate is
// kept and not asked about again, a replaced one is refused with a word and
// asked about anew once the old one is forgotten.
#include "login_app_fixture.h"

#include "core/config/own_server.h"
#include "core/functions.h"
#include "core/login/location_state.h"
#include "core/network/server_trust.h"
#include "generated/l10n/s.h"
#include "support/real_server.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/named_routes.h"
#include "ui/toast/toast_overlay.h"

namespace {

class ServerTrustFlowTest : public LoginAppFixture {
protected:
    void TearDown() override
    {
        setToastSink(nullptr);
        ServerTrust::resetForTest();
        OwnServer::resetForTest();
        LocationState::instance().resetForTest();
        real.stop();
        LoginAppFixture::TearDown();
    }
    void enterOwnServer(const QString &address)
    {
        tap(QStringLiteral("location_row"));
        ASSERT_TRUE(onTop(QStringLiteral("location_sheet")));
        tap(QStringLiteral("location_own_server"));
        ASSERT_TRUE(onTop(QStringLiteral("own_server_dialog"))) << topName().toStdString();
        type(QStringLiteral("dv_input_v2_field"), address);
        tap(QStringLiteral("confirm_delete_button"));
    }
    // The trust question, once it shows: its message.
    QString trustMessage()
    {
        if (!waitFor([&] { return topName() == QLatin1String("server_trust_dialog"); }, 30000))
            return {};
        auto *label = find<QLabel>(QStringLiteral("server_trust_message"));
        return label ? label->text() : QString();
    }

    RealServer real;
};

// Pointed at the server from the command line, without its certificate
// compared: the sign-in page says the certificate is not trusted, with the
// way to the location choice where it is compared, not that nothing answers.
TEST_F(ServerTrustFlowTest, ASignInToAServerWhoseCertificateIsNotKnownSaysSoInThePage)
{
    installTestSigning();
    real.makeOwnCertificate();
    ASSERT_TRUE(real.start());
    // As `--server` does at start; the requests go there.
    ASSERT_TRUE(OwnServer::apply(real.baseUrl()));
    host = real.baseUrl();
    start();
    NamedRoutes::push(Routes::kLoginV2);
    ASSERT_TRUE(onTop(Routes::kLoginV2));
    type(QStringLiteral("login_email_input"), QStringLiteral("amy@example.com"));
    type(QStringLiteral("login_password_input"), QStringLiteral("secret"));
    tap(QStringLiteral("login_submit_button"));
    // Asked afresh each time: the page may build its parts again meanwhile.
    const auto said = [&] {
        auto *notice = find<ServerUnreachableNotice>(QStringLiteral("login_server_unreachable"));
        return notice ? notice->text() : QString();
    };
    EXPECT_TRUE(waitFor([&] { return said() == S::server_trust_untrusted_short(); }, 30000))
        << said().toStdString() << " on " << topName().toStdString();
    EXPECT_TRUE(find(QStringLiteral("login_server_change")));

    // Compared and trusted there: the page no longer says it is not.
    enterOwnServer(real.baseUrl());
    EXPECT_FALSE(trustMessage().isEmpty());
    tap(QStringLiteral("confirm_delete_button"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kLoginV2; }, 30000)) << topName().toStdString();
    EXPECT_TRUE(waitFor([&] { return said().isEmpty(); })) << said().toStdString();
}

TEST_F(ServerTrustFlowTest, TheSheetShowsTheFingerprintAndKeepsTheConfirmedCertificate)
{
    installTestSigning();
    real.makeOwnCertificate();
    ASSERT_TRUE(real.start());
    const QString url = real.baseUrl();
    const QString where = QStringLiteral("127.0.0.1:%1").arg(real.port());
    start();
    NamedRoutes::push(Routes::kLoginV2);
    ASSERT_TRUE(onTop(Routes::kLoginV2));

    enterOwnServer(url);
    EXPECT_EQ(trustMessage(), S::server_trust_body(where, real.fingerprint()));
    // No toast lies over the fingerprint: neither the check's own word
    // (while it still shows) nor one said meanwhile.
    toast(QStringLiteral("said while the fingerprint is compared"));
    ASSERT_TRUE(waitFor([&] { return window->toasts()->visibleTexts().size() >= 1; }));
    {
        QWidget *panel = nav()->top()->content();
        const QRect shown(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
        for (QWidget *bubble : window->toasts()->findChildren<QWidget *>(QStringLiteral("toast"))) {
            if (!bubble->isVisible())
                continue;
            const QRect at(bubble->mapTo(window.get(), QPoint(0, 0)), bubble->size());
            EXPECT_FALSE(at.intersects(shown)) << bubble->accessibleName().toStdString();
        }
    }
    tap(QStringLiteral("confirm_delete_button"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kLoginV2; }, 30000)) << topName().toStdString();
    EXPECT_EQ(OwnServer::chosen(), url);
    ASSERT_TRUE(ServerTrust::pinned(url).has_value());
    EXPECT_EQ(ServerTrust::fingerprint(*ServerTrust::pinned(url)), real.fingerprint());

    // Pinned: chosen again without a question.
    enterOwnServer(url);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kLoginV2; }, 30000)) << topName().toStdString();

    // The server's owner makes a new certificate at the same address.
    const int port = real.port();
    real.stop();
    real.makeOwnCertificate();
    real.setPort(port);
    ASSERT_TRUE(real.start());
    enterOwnServer(url);
    EXPECT_EQ(trustMessage(), S::server_trust_changed_body(where, real.fingerprint()));
    tap(QStringLiteral("confirm_delete_button")); // forget the old one
    // Asked about as a first one; refused this time, the address stays to correct.
    EXPECT_EQ(trustMessage(), S::server_trust_body(where, real.fingerprint()));
    EXPECT_FALSE(ServerTrust::pinned(url).has_value());
    tap(QStringLiteral("dialog_v2_cancel_button"));
    ASSERT_TRUE(onTop(QStringLiteral("own_server_dialog"))) << topName().toStdString();
}

} // namespace
