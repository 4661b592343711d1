// A household's own server over https with the certificate it made itself:
// each desktop compares the fingerprint once and from then on accepts
// exactly that certificate; a replaced one is refused until the person
// forgets the old one; a certificate file picked by the person is trusted.
#include "core/network/server_trust.h"
#include "server_flow_fixture.h"

#include <QFile>

namespace {

class HouseholdTlsFlowTest : public ServerFlowFixture {
protected:
    void SetUp() override
    {
        ServerFlowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The same data folder, now over https with a certificate of its own.
        server.stop();
        server.makeOwnCertificate();
        ASSERT_TRUE(server.start());
        server.pointClientHere();
        url = server.baseUrl();
        ASSERT_TRUE(url.startsWith(QLatin1String("https://127.0.0.1:"))) << url.toStdString();
    }
    void TearDown() override
    {
        ServerTrust::resetForTest();
        ServerFlowFixture::TearDown();
    }

    // A request of the app's own goes through; each asks a code for another
    // address, as the server limits how often one address gets one.
    bool codeRequestPasses()
    {
        toasts.clear();
        LoginPresenter p;
        const QString address = QStringLiteral("amy%1@example.com").arg(++asked);
        return awaitTask(p.getVerifyCode(address, 1), 30000).has_value();
    }
    int asked = 0;

    ServerTrust::Verdict checked() { return awaitTask(ServerTrust::check(url), 30000); }

    // The server's owner replaces its certificate; it keeps its address.
    void replaceCertificate()
    {
        const int port = server.port();
        server.stop();
        server.makeOwnCertificate();
        server.setPort(port);
        ASSERT_TRUE(server.start());
        ASSERT_EQ(server.baseUrl(), url);
    }

    QString url;
};

TEST_F(HouseholdTlsFlowTest, FingerprintAskedOncePinnedChangedRefusedForgottenAndAskedAgain)
{
    use(device(QStringLiteral("desktop")));

    // Unknown: nothing goes through, and the check shows what to compare.
    EXPECT_FALSE(codeRequestPasses());
    EXPECT_TRUE(toasts.contains(apiDefaultText(QStringLiteral("server_trust_untrusted_short"))))
        << toasts.join(QLatin1Char('|')).toStdString();
    ServerTrust::Verdict v = checked();
    ASSERT_EQ(v.standing, ServerTrust::Standing::Unknown) << v.reason.toStdString();
    EXPECT_EQ(v.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(v.fingerprint, server.fingerprint());
    EXPECT_EQ(v.fingerprint.size(), 32 * 3 - 1) << "SHA-256 as colon-separated hex";

    // Confirmed: this exact certificate passes, also for the next start.
    ServerTrust::pin(url, v.certificate);
    EXPECT_EQ(checked().standing, ServerTrust::Standing::Pinned);
    EXPECT_TRUE(codeRequestPasses()) << toasts.join(QLatin1Char('|')).toStdString();
    use(device(QStringLiteral("desktop")));
    EXPECT_TRUE(codeRequestPasses()) << "the pin is kept with the device's settings";

    // Another certificate at the same address is refused, and said so.
    replaceCertificate();
    ApiHttpClient::dropShared();
    EXPECT_FALSE(codeRequestPasses());
    EXPECT_TRUE(toasts.contains(apiDefaultText(QStringLiteral("server_trust_changed_short"))))
        << toasts.join(QLatin1Char('|')).toStdString();
    v = checked();
    EXPECT_EQ(v.standing, ServerTrust::Standing::Changed);
    EXPECT_EQ(v.fingerprint, server.fingerprint());

    // Forgotten: the new one is asked about like a first one.
    ServerTrust::forget(url);
    EXPECT_EQ(checked().standing, ServerTrust::Standing::Unknown);
    EXPECT_FALSE(codeRequestPasses());
}

TEST_F(HouseholdTlsFlowTest, CertificateFilePickedIsTrusted)
{
    use(device(QStringLiteral("desktop")));
    const QString notACertificate = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notACertificate);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a certificate\n");
    }
    EXPECT_FALSE(ServerTrust::trustFile(notACertificate));
    EXPECT_EQ(checked().standing, ServerTrust::Standing::Unknown);

    ASSERT_TRUE(ServerTrust::trustFile(server.certificatePath()));
    EXPECT_EQ(checked().standing, ServerTrust::Standing::Trusted);
    EXPECT_TRUE(codeRequestPasses()) << toasts.join(QLatin1Char('|')).toStdString();
}

TEST_F(HouseholdTlsFlowTest, TwoDesktopsShareABookOverHttps)
{
    Device &amyDesk = device(QStringLiteral("amy"));
    Device &bobDesk = device(QStringLiteral("bob"));
    // Each desktop compares the fingerprint once.
    for (Device *d : { &bobDesk, &amyDesk }) {
        use(*d);
        const ServerTrust::Verdict v = checked();
        ASSERT_EQ(v.standing, ServerTrust::Standing::Unknown);
        ASSERT_EQ(v.fingerprint, server.fingerprint());
        ServerTrust::pin(url, v.certificate);
    }
    use(bobDesk);
    ASSERT_TRUE(
        registerHere(QStringLiteral("bob@example.com"), QStringLiteral("bob pass"), QStringLiteral("Bob")));
    use(amyDesk);
    ASSERT_TRUE(
        registerHere(QStringLiteral("amy@example.com"), QStringLiteral("amy pass"), QStringLiteral("Amy")));
    const Book home = createBook(QStringLiteral("Home"));
    ASSERT_GT(home.bookId, 0);
    saveBill(home.bookId, 120, QStringLiteral("amy: groceries"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    const Book joined = invite(home, bobDesk); // now on Bob's desktop
    EXPECT_EQ(joined.bookId, home.bookId);
    saveBill(home.bookId, 106, QStringLiteral("bob: power"));
    ASSERT_EQ(syncHere(), SyncStartResult::completed);

    use(amyDesk);
    ASSERT_EQ(syncHere(), SyncStartResult::completed);
    std::map<QString, double> amy;
    for (const auto &[remark, b] : billsHere(home.bookId))
        amy[remark] = b.money;
    const std::map<QString, double> both { { "amy: groceries", 120 }, { "bob: power", 106 } };
    EXPECT_EQ(amy, both);
}

} // namespace
