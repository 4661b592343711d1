/*
 * Checks that an upload trace survives the trip to its database map and back, and that its
 * redacted summary, its upload speed and its copies come out as expected. The tests start from
 * queued() and set fields on top of it, so any other value they check is the type's own default.
 * Reading errors are provoked by editing a map that toDbMap wrote and handing it to fromDbMap.
 */
#include "bean/image_upload_trace.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

// Sets id and createdAt alone, so the status, token source and empty stages checked below come
// from the type itself.
ImageUploadTrace queued()
{
    ImageUploadTrace t;
    t.id = "5b0c";
    t.createdAt = 1734567890123LL;
    return t;
}

TEST(ImageUploadTrace, QueuedTraceRoundTripsAndSummarises)
{
    const Json row = queued().toDbMap();
    QStringList keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The lists are compared in order, so a column that moves fails here just like one that is
    // added or dropped.
    EXPECT_EQ(keys,
        (QStringList { "id", "created_at", "finished_at", "status", "source", "platform", "file_key",
            "failed_stage", "token_source", "token_cache_age", "token_cache_remaining", "token_attempts",
            "token_status", "api_host", "upload_host", "original_bytes", "upload_bytes", "image_width",
            "image_height", "image_format", "http_status", "error", "stages" }));
    // Stages travel as JSON text inside the row, so no stages means the string {} and not a nested
    // object.
    EXPECT_EQ(row["stages"], Json("{}"));
    const ImageUploadTrace back = ImageUploadTrace::fromDbMap(row);
    EXPECT_EQ(back, queued());
    EXPECT_EQ(back.status, "queued");
    EXPECT_EQ(back.tokenSource, "unknown");
    EXPECT_TRUE(back.stages.isEmpty());
    // Unset values print as a dash, while the token line joins source and attempts and so reads
    // unknown/0.
    EXPECT_EQ(back.toRedactedSummary(),
        "id=5b0c\nstatus=queued\nsource=bill_image\nplatform=windows\n"
        "durationMs=-\nfailedStage=-\ntoken=unknown/0\ntokenStatus=-\n"
        "apiHost=-\nuploadHost=-\nhttpStatus=-\nerror=-");
}

TEST(ImageUploadTrace, FinishedTraceRoundTrip)
{
    ImageUploadTrace t = queued();
    t.finishedAt = t.createdAt + 1500;
    t.status = "failed";
    t.fileKey = "0123456789abcdef";
    t.failedStage = "upload";
    t.tokenSource = "cache";
    t.tokenCacheAgeSeconds = 30;
    t.tokenCacheRemainingSeconds = 3000;
    t.tokenAttempts = 2;
    t.tokenStatus = 200;
    t.apiHost = "a***.com";
    t.uploadHost = "auto";
    // This exceeds 32 bits, so the byte count has to stay 64-bit on the way through the map.
    t.originalBytes = 5000000000LL;
    t.uploadBytes = 200000;
    t.imageWidth = 1080;
    t.imageHeight = 1920;
    t.imageFormat = "jpeg";
    t.httpStatus = 403;
    t.error = "denied [url]";
    t.stages = { { "queue", 3 }, { "token", 40 }, { "upload", 500 } };
    // Going through dump and parse shows that the values also survive as text, not just as
    // in-memory JSON.
    const ImageUploadTrace back = ImageUploadTrace::fromDbMap(Json::parse(t.toDbMap().dump()));
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.stages.value("upload"), 500);
    // The duration is finishedAt minus createdAt, here 1500.
    EXPECT_EQ(t.toRedactedSummary(),
        "id=5b0c\nstatus=failed\nsource=bill_image\nplatform=windows\n"
        "durationMs=1500\nfailedStage=upload\ntoken=cache/2\ntokenStatus=200\n"
        "apiHost=a***.com\nuploadHost=auto\nhttpStatus=403\nerror=denied [url]");
}

TEST(ImageUploadTrace, RowReading)
{
    Json row = queued().toDbMap();
    row["stages"] = nullptr;
    EXPECT_TRUE(ImageUploadTrace::fromDbMap(row).stages.isEmpty());
    row.erase("api_host");
    row.erase("token_attempts");
    try {
        ImageUploadTrace::fromDbMap(row);
        FAIL();
    } catch (const MissingKeysError &e) {
        // Both missing keys are reported at once, in column order and not in the order they were
        // erased.
        EXPECT_EQ(e.keys(), (QStringList { "token_attempts", "api_host" }));
    }
    Json bad = queued().toDbMap();
    // This is valid JSON, but stages must be a map, so a list is refused.
    bad["stages"] = "[1]";
    EXPECT_THROW(ImageUploadTrace::fromDbMap(bad), JsonFormatError);
}

TEST(ImageUploadTrace, UploadSpeed)
{
    ImageUploadTrace t = queued();
    EXPECT_FALSE(t.uploadSpeedBytesPerSecond());
    t.uploadBytes = 200000;
    EXPECT_FALSE(t.uploadSpeedBytesPerSecond());
    // A stage of 0 ms gives no speed, just like a missing stage, which avoids a division by zero.
    t.stages["upload"] = 0;
    EXPECT_FALSE(t.uploadSpeedBytesPerSecond());
    t.stages["upload"] = 500;
    // 200000 bytes in 500 ms is 200000 / 0.5 = 400000 bytes per second.
    EXPECT_EQ(t.uploadSpeedBytesPerSecond(), 400000.0);
}

TEST(ImageUploadTrace, CopyWithReplacesOnlyGivenValues)
{
    ImageUploadTrace t = queued();
    t.apiHost = "h";
    t.error = "e";
    // Fields left unset in Changes keep the source's values, so apiHost and error must come
    // through.
    ImageUploadTrace::Changes done;
    done.status = "success";
    done.finishedAt = t.createdAt + 10;
    const ImageUploadTrace c = t.copyWith(done);
    ImageUploadTrace expected = t;
    expected.status = "success";
    expected.finishedAt = t.createdAt + 10;
    EXPECT_EQ(c, expected);
    EXPECT_EQ(c.copyWith({}), c) << "no value clears a field";
}

} // namespace
