#include "core/auto/auto_inbox.h"
#include "core/auto/auto_record_service.h"
#include "core/core/auto/auto_test_support.h"
#include "core/methodchannel/desktop_native_runner.h"
#include "generated/l10n/s.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class AutoInboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", data.path().toUtf8());
    }
    void TearDown() override { qputenv("DOVANE_DATA_DIR", old); }
    QString picture(const QString &path)
    {
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::black);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QTemporaryDir data;
    QByteArray old;
};
} // namespace

// Only image files inside the inbox; links and "../" cannot reach out.
TEST_F(AutoInboxTest, OnlyPicturesInsideTheInbox)
{
    const QDir inbox(AutoInbox::dir());
    const QString inside = picture(inbox.filePath(QStringLiteral("a.jpg")));
    const QString outside = picture(data.filePath(QStringLiteral("b.png")));
    EXPECT_TRUE(AutoInbox::acceptedImage(inside).has_value());
    EXPECT_FALSE(AutoInbox::acceptedImage(outside));
    EXPECT_FALSE(AutoInbox::acceptedImage(inbox.filePath(QStringLiteral("../b.png"))));
    ASSERT_TRUE(QFile::link(outside, inbox.filePath(QStringLiteral("link.png"))));
    EXPECT_FALSE(AutoInbox::acceptedImage(inbox.filePath(QStringLiteral("link.png"))))
        << "a link pointing out";
    EXPECT_FALSE(AutoInbox::acceptedImage(inbox.filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(AutoInbox::acceptedImage(inbox.path()));
    EXPECT_FALSE(AutoInbox::acceptedImage(QString()));
    ASSERT_TRUE(QFile::copy(inside, inbox.filePath(QStringLiteral("a.txt"))));
    EXPECT_FALSE(AutoInbox::acceptedImage(inbox.filePath(QStringLiteral("a.txt"))))
        << "not named as a picture";
}

namespace {
class FailingNativeRunner : public NativeRunner {
public:
    void setMethodCallHandler(MethodCallHandler) override { }
    QCoro::Task<QVariant> invokeMethod(QString, QVariant) override
    {
        throw PlatformException(QStringLiteral("E"), QStringLiteral("shortcuts app missing"));
        co_return QVariant();
    }
};
} // namespace

// A platform error of the installation is a failure, never an installed
// automation; so is a method the native side does not have.
TEST(AutoShortcutInstall, PlatformErrorsAreFailures)
{
    NativeRunner::setInstance(std::make_shared<FailingNativeRunner>());
    EXPECT_EQ(awaitTask(AutoRecordService::installShortcut(QStringLiteral("https://x/y"))),
        QStringLiteral("shortcuts app missing"));
    NativeRunner::setInstance(std::make_shared<DesktopNativeRunner>(QStringLiteral("unused-test-socket")));
    EXPECT_TRUE(awaitTask(AutoRecordService::installShortcut(QStringLiteral("https://x/y"))).has_value());
    auto recording = std::make_shared<RecordingNativeRunner>();
    NativeRunner::setInstance(recording);
    EXPECT_FALSE(awaitTask(AutoRecordService::installShortcut(QStringLiteral("https://x/y"))).has_value());
    recording->answer = [](const QString &, const QVariant &) { return QVariant(QStringLiteral("denied")); };
    EXPECT_EQ(awaitTask(AutoRecordService::installShortcut(QStringLiteral("https://x/y"))),
        QStringLiteral("denied"));
    recording->answer = [](const QString &method, const QVariant &) -> QVariant {
        throw MissingPluginException(QStringLiteral("No implementation found for method ") + method);
    };
    EXPECT_EQ(awaitTask(AutoRecordService::installShortcut(QStringLiteral("https://x/y"))),
        S::dovane_auto_how_add_unavailable())
        << "a platform without the method is reported in words";
    NativeRunner::setInstance(nullptr);
}

TEST(AutoLinksFromArguments, DvgotoLinksAreHandedOver)
{
    const auto calls = DesktopNativeRunner::callsFromArguments({ QStringLiteral("dovane"),
        QStringLiteral("dvgoto://www.dovane.com/auto/addbill?amount=5"), QStringLiteral("ftp://x/y") });
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("handleDovaneURL"));
    EXPECT_EQ(calls[0].arguments.toMap().value(QStringLiteral("url")).toString(),
        QStringLiteral("dvgoto://www.dovane.com/auto/addbill?amount=5"));
}
