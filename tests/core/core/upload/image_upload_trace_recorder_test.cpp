/*
 * Checks the recorder that follows one upload from queued to finished, and the helpers that redact
 * errors, hash keys and keep upload logs. start gives the item a trace id and opens a live trace;
 * stage calls and update change that trace; finish writes it to the database and drops the live
 * one. The tests therefore read through get before finish and through the DAO after it. Time comes
 * from a manual clock, so stage lengths are exact.
 */
#include "core/upload/image_upload_trace_recorder.h"

#include "../database/db_test_env.h"
#include "common/time/clock.h"
#include "core/upload/file_upload_log.h"
#include "database/image_upload_trace_dao.h"

namespace {

TEST(UploadTraceRedaction, AddressesPathsAndLength)
{
    // The scheme matches in upper case too, and the address goes together with its query. A path
    // ends before the colon, so the reason after it stays readable.
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        { "send failed: HTTPS://up.example.com/a?b=1 after 3 tries", "send failed: [url] after 3 tries" },
        { "open /home/amy/pics/a.jpg: denied", "open [path]: denied" },
        { "no path here", "no path here" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageUploadTraceRecorder::_redactError(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
    // Longer texts are cut to 300 characters, and a missing error stays missing and does not turn
    // into empty text.
    EXPECT_EQ(ImageUploadTraceRecorder::_redactError(QString(500, QLatin1Char('x')))->size(), 300);
    EXPECT_EQ(ImageUploadTraceRecorder::_redactError(std::nullopt), std::nullopt);
    EXPECT_EQ(ImageUploadTraceRecorder::_redactError(QString()), QString());
}

TEST(UploadTraceRedaction, KeyHash)
{
    EXPECT_EQ(hashUploadFileKey(QString()), std::nullopt);
    EXPECT_EQ(hashUploadFileKey(std::nullopt), std::nullopt);
    const auto h = hashUploadFileKey(QStringLiteral("abc"));
    ASSERT_TRUE(h);
    // Only the first 16 hex digits, 8 bytes of the hash, are kept.
    EXPECT_EQ(*h, "ba7816bf8f01cfea"); // SHA-256 of "abc"
    EXPECT_EQ(hashUploadFileKey(QStringLiteral("abc")), h);
}

TEST(FileUploadLogRegistry, StepsAndMovingBetweenKeys)
{
    FileUploadLogManager::clearForTest();
    auto log = std::make_shared<FileUploadLog>();
    log->addStep(std::nullopt);
    log->addStep(QStringLiteral("一"));
    // Two calls but one step: a step without text is ignored.
    EXPECT_EQ(log->steps.size(), 1);
    FileUploadLogManager::updateLog(QStringLiteral("k"), log);
    FileUploadLogManager::moveLog(QStringLiteral("k"), QStringLiteral("k_hg"));
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k")), nullptr);
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k_hg")), log);
    FileUploadLogManager::moveLog(QStringLiteral("gone"), QStringLiteral("k_hg"));
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k_hg")), log)
        << "moving a missing log keeps the target";
    FileUploadLogManager::removeLog(QStringLiteral("k_hg"));
    FileUploadLogManager::removeLog(std::nullopt);
    EXPECT_EQ(FileUploadLogManager::getLog(QStringLiteral("k_hg")), nullptr);
}

class TraceRecorderTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        Clock::setInstance(clock);
        ImageUploadTraceRecorder::clearForTest();
    }
    void TearDown() override
    {
        ImageUploadTraceRecorder::clearForTest();
        // The clock is process-wide, so the manual one must be taken out again or it would reach
        // later tests.
        Clock::setInstance(nullptr);
        DbTestEnv::TearDown();
    }
    // Reads the row from the database, not the live trace. The item must have been through start,
    // since its trace id is dereferenced here.
    std::optional<ImageUploadTrace> stored(const FileItemPtr &item)
    {
        return awaitTask(ImageUploadTraceDao().findById(*item->traceId));
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000'000LL);
};

TEST_F(TraceRecorderTest, StagesAndFinalRowReplaceTheQueuedOne)
{
    auto item = makeFileItem(
        { .path = QStringLiteral("/pics/a.png"), .uploadSource = QStringLiteral("auto_shortcut") });
    const ImageUploadTrace first = ImageUploadTraceRecorder::start(item);
    ASSERT_TRUE(item->traceId);
    EXPECT_EQ(item->traceId->size(), 36);
    EXPECT_EQ(first.status, "queued");
    EXPECT_EQ(first.source, "auto_shortcut");

    clock->advanceMs(5);
    // No beginStage came before this: start itself opens the queue stage, so it lasts the 5 ms
    // since then.
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("queue"));
    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("upload"));
    clock->advanceMs(100);
    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("upload")); // restarts
    clock->advanceMs(7);
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("upload"));
    // Ending a stage that is not open does not affect the 3 ms it gets once it is opened below.
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("cache")); // never opened
    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("cache"));
    clock->advanceMs(3);

    // The key arrives after start, and the row still ends up with its hash.
    item->fileKey = QStringLiteral("abc");
    ImageUploadTrace::Changes c;
    c.error = QStringLiteral("at /tmp/x.jpg");
    c.uploadHost = QStringLiteral("auto");
    ImageUploadTraceRecorder::update(item, c);
    EXPECT_EQ(ImageUploadTraceRecorder::get(item)->error, QStringLiteral("at [path]"));

    awaitTask(ImageUploadTraceRecorder::finish(
        item, QStringLiteral("cache failed: x"), QStringLiteral("cache"), false));
    EXPECT_FALSE(ImageUploadTraceRecorder::get(item));
    const auto row = stored(item);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "failed");
    EXPECT_EQ(row->failedStage, QStringLiteral("cache"));
    EXPECT_EQ(row->error, QStringLiteral("cache failed: x"));
    EXPECT_EQ(row->fileKey, QStringLiteral("ba7816bf8f01cfea"));
    EXPECT_EQ(row->uploadHost, "auto");
    // 5 + 100 + 7 + 3 ms after the start; upload counts only the 7 ms since its restart.
    EXPECT_EQ(row->finishedAt, 1'700'000'000'115LL);
    EXPECT_EQ(row->stages.value(QStringLiteral("queue")), 5);
    EXPECT_EQ(row->stages.value(QStringLiteral("upload")), 7);
    EXPECT_EQ(row->stages.value(QStringLiteral("cache")), 3) << "open stages end at finish";

    // A finished trace takes no more calls.
    c.error = QStringLiteral("late");
    ImageUploadTraceRecorder::update(item, c);
    // The live trace is gone by now, so this report of success must not overwrite the failed row.
    awaitTask(ImageUploadTraceRecorder::finish(item, std::nullopt, std::nullopt, true));
    EXPECT_EQ(stored(item)->status, "failed");
}

TEST_F(TraceRecorderTest, SuccessDropsTheFailedStage)
{
    auto item = makeFileItem({ .path = QStringLiteral("/pics/a.png") });
    ImageUploadTraceRecorder::start(item);
    // A stage is passed although the upload succeeded; the row must not keep it.
    awaitTask(ImageUploadTraceRecorder::finish(item, std::nullopt, QStringLiteral("upload"), true));
    const auto row = stored(item);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "success");
    EXPECT_EQ(row->failedStage, std::nullopt);
    EXPECT_EQ(row->fileKey, std::nullopt);
}

} // namespace
