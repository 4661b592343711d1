// The start-up the application ships, run in a process of its own (the
// start-up probe) against a scratch data directory and the stand-in API
// server: what the services look like once start-up is over.

#include "common/deploy/security.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "core/network/abs_request.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "generated/l10n/s/network.h"
#include "generated/l10n/s_base.h"
#include "peer/api_peer.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kPackage = QString::fromLatin1(DeviceInfoCompat::kPackageName);

class ShippedStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(server.start());
        peer = std::make_unique<ApiPeer>(server, SigningConstants::fromDeploySettings(), kPackage);
        // Every region's API host is the stand-in, whichever the start-up picks.
        const std::string host = toStd(server.baseUrl() + u'/');
        const Json deploy { { "api_host_china", host }, { "api_host_china_2", host },
            { "api_host_overseas", host } };
        QFile f(data.filePath(QStringLiteral("deploy.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(deploy.dump()));
    }
    void TearDown() override
    {
        server.stop();
        peer.reset();
    }

    // One run of the shipped start-up with the desktop's locale variables
    // replaced by `env`; its report, or null when it did not finish.
    Json runProbe(const QStringList &args, const QList<QPair<QString, QString>> &env = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_MONETARY",
                 "LC_MESSAGES", "LC_TIME", "LOCPATH" })
            e.remove(QString::fromLatin1(name));
        e.insert(QStringLiteral("DOVANE_DATA_DIR"), data.filePath(QStringLiteral("app")));
        e.insert(QStringLiteral("DOVANE_DEPLOY_SETTINGS"), data.filePath(QStringLiteral("deploy.json")));
        for (const auto &[name, value] : env)
            e.insert(name, value);
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(DOVANE_STARTUP_PROBE), args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the start-up did not finish: " << p.readAllStandardError().toStdString();
            return nullptr;
        }
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        Json report = parseJsonOrDiscarded(lines.value(lines.size() - 1));
        if (!report.is_object()) {
            ADD_FAILURE() << "no report; stderr: " << p.readAllStandardError().toStdString();
            return nullptr;
        }
        EXPECT_EQ(report["failed"], Json::array()) << "start-up steps failed";
        return report;
    }

    QTemporaryDir data;
    StandInServer server;
    std::unique_ptr<ApiPeer> peer;
};

QString text(const Json &j)
{
    return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString();
}

// ---- device and package facts on the wire -----------------------------------

TEST_F(ShippedStartupTest, EveryRequestCarriesTheDeviceAndPackageFacts)
{
    QStringList deviceIds;
    for (int run = 0; run < 2; ++run) {
        server.clearLog();
        Json report = runProbe({ QStringLiteral("--post"), QStringLiteral("client/init") });
        ASSERT_TRUE(report.is_object());
        // The stand-in checks the package name and the signature as the server does.
        EXPECT_EQ(report["ec"], 200);
        const QList<PeerRequest> sent = server.requestsTo("/client/init");
        ASSERT_EQ(sent.size(), 1);
        const PeerRequest &r = sent.first();
        const Json &device = report["device"];

        EXPECT_EQ(QString::fromUtf8(r.header("Pkg")), kPackage);
        EXPECT_EQ(r.header("VS"), QByteArray(DeviceInfoCompat::kBuildNumber));
        EXPECT_EQ(
            r.header("VSN"), WireEncoding::uriComponent(QString::fromLatin1(DeviceInfoCompat::kVersionName)));
        EXPECT_EQ(r.header("Devbrand"), "Windows");
        EXPECT_EQ(r.header("Devname"), "Windows");
        EXPECT_EQ(r.header("osvs"), WireEncoding::uriComponent(QSysInfo::prettyProductName()));
        EXPECT_FALSE(r.header("osvs").isEmpty());
        const QString devid = QString::fromUtf8(r.header("devid"));
        EXPECT_EQ(devid, text(device["deviceId"]));
        EXPECT_TRUE(QRegularExpression(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                        .match(devid)
                        .hasMatch())
            << devid.toStdString();
        deviceIds << devid;

        // The request id is the digest over the package name and build number
        // at some millisecond of the call; the token follows from it.
        const SigningConstants k = SigningConstants::fromDeploySettings();
        const QString reqId = QString::fromLatin1(r.header("Reqidv2"));
        bool matched = false;
        for (qint64 t = report["sent_from_ms"].get<qint64>();
             t <= report["sent_until_ms"].get<qint64>() && !matched; ++t)
            matched = Security::buildRequestId(k, kPackage, t,
                          QString::fromLatin1(DeviceInfoCompat::kBuildNumber), QStringLiteral("client"),
                          QStringLiteral("init"))
                == reqId;
        EXPECT_TRUE(matched) << "Reqidv2 " << reqId.toStdString() << " is not built from the package facts";
        EXPECT_EQ(QString::fromLatin1(r.header("Tok")),
            Security::buildRequestToken(k, reqId, QStringLiteral("client"), QStringLiteral("init")));
    }
    // The device id is kept in the settings and stays the same across starts.
    EXPECT_EQ(deviceIds.value(0), deviceIds.value(1));
}

// ---- interface language -----------------------------------------------------

struct LanguageCase {
    const char *name;
    const char *chosen; // picked on the language page in an earlier run; "" for none
    const char *desktop; // LANG of the desktop
    const char *catalogue;
};

void PrintTo(const LanguageCase &c, std::ostream *os)
{
    *os << c.name;
}

class StartupLanguage : public ShippedStartupTest, public ::testing::WithParamInterface<LanguageCase> { };

TEST_P(StartupLanguage, LoadsTheChosenOrTheSystemLanguage)
{
    const LanguageCase &c = GetParam();
    const QList<QPair<QString, QString>> desktop { { QStringLiteral("LANG"),
        QString::fromLatin1(c.desktop) } };
    if (*c.chosen) {
        Json first = runProbe({ QStringLiteral("--choose"), QString::fromLatin1(c.chosen) }, desktop);
        ASSERT_TRUE(first.is_object());
        ASSERT_TRUE(first["refused"].is_null()) << first["refused"];
    }
    Json report = runProbe({}, desktop);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(text(report["catalogue"]), QString::fromLatin1(c.catalogue));

    QString expected;
    {
        TextStateGuard guard;
        S::load(AppLocale::fromTag(QString::fromLatin1(c.catalogue)));
        expected = S::network_error_common();
        S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
        // The three catalogues tell each other apart by this text.
        if (QString::fromLatin1(c.catalogue) != QLatin1String("zh_CN")) {
            ASSERT_NE(expected, S::network_error_common());
        }
    }
    EXPECT_EQ(text(report["sample_text"]), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupLanguage,
    ::testing::Values(LanguageCase { "ChosenEnglishOnAChineseDesktop", "en", "zh_CN.UTF-8", "en" },
        LanguageCase { "ChosenTaiwanOnAnEnglishDesktop", "zh_TW", "en_US.UTF-8", "zh_TW" },
        LanguageCase { "TaiwanDesktopNothingChosen", "", "zh_TW.UTF-8", "zh_TW" },
        LanguageCase { "EnglishDesktopNothingChosen", "", "en_GB.UTF-8", "en" },
        // Neither English nor Chinese: simplified Chinese.
        LanguageCase { "JapaneseDesktopNothingChosen", "", "ja_JP.UTF-8", "zh_CN" }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- numbers on a desktop with another numeric locale -----------------------

// The C library's locale of that name, compiled from the system's locale
// sources once into the build tree; the directory to give as LOCPATH.
QString compiledLocale(const QString &name)
{
    const QString root
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test-locales"));
    const QString target = root + u'/' + name + QStringLiteral(".UTF-8");
    if (QFile::exists(target + QStringLiteral("/LC_NUMERIC")))
        return root;
    QDir().mkpath(root);
    QTemporaryDir scratch(root + QStringLiteral("/make-XXXXXX"));
    const QString made = scratch.filePath(name + QStringLiteral(".UTF-8"));
    QProcess p;
    p.start(QStringLiteral("localedef"),
        { QStringLiteral("-c"), QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"),
            made });
    if (!p.waitForFinished(90000) || !QFile::exists(made + QStringLiteral("/LC_NUMERIC"))) {
        ADD_FAILURE() << "localedef could not make " << name.toStdString()
                      << " (the locales package ships its sources): "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    // Another test process may have finished first; either copy will do.
    QDir().rename(made, target);
    return root;
}

class StartupNumbers : public ShippedStartupTest, public ::testing::WithParamInterface<const char *> { };

TEST_P(StartupNumbers, ShowAndReadAmountsAsOnAnEnglishDesktop)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString locpath = compiledLocale(name);
    ASSERT_FALSE(locpath.isEmpty());
    const QString full = name + QStringLiteral(".UTF-8");
    Json report = runProbe({},
        { { QStringLiteral("LOCPATH"), locpath }, { QStringLiteral("LANG"), full },
            { QStringLiteral("LC_ALL"), full } });
    ASSERT_TRUE(report.is_object());
    // The desktop's locale really took, in the C library too.
    ASSERT_EQ(report["c_decimal_point"], ",");

    EXPECT_EQ(report["decimal_sep"], ".");
    EXPECT_EQ(report["group_sep"], ",");
    EXPECT_EQ(report["shown"], "1,234.50");
    EXPECT_EQ(report["typed"], 1234.56);
    // A number the server sent as text.
    EXPECT_EQ(report["from_server"], 12.5);
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartupNumbers, ::testing::Values("de_DE", "fr_FR"),
    [](const auto &info) { return std::string(info.param); });

} // namespace
