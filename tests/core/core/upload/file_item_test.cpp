/*
 * Pins down how an item's path, key, address and status together decide whether it is shown from
 * the local file or from an address, and how it prints itself as text.
 */
#include "core/upload/file_item.h"

#include <gtest/gtest.h>

namespace {

TEST(FileItem, KindsOfItemAndWhereTheyAreShownFrom)
{
    // Building from a path also fills originalPath; a key alone, as below, leaves it unset.
    const FileItem local({ .path = QStringLiteral("/pics/a.png") });
    EXPECT_EQ(local.originalPath, local.path);
    EXPECT_EQ(local.uploadSource, "bill_image");
    EXPECT_EQ(local.status, FileItem::STATUS_NONE);
    EXPECT_TRUE(local.isLocalFile());
    EXPECT_FALSE(local.isUrl());

    const FileItem stored({ .fileKey = QStringLiteral("abc") });
    EXPECT_FALSE(stored.isLocalFile());
    EXPECT_TRUE(stored.isUrl());
    EXPECT_FALSE(stored.originalPath.has_value());

    const FileItem remote({ .finalUrl = QStringLiteral("https://x/y.jpg") });
    EXPECT_TRUE(remote.isUrl());

    // A path that is set but empty counts as no local file.
    FileItem empty({ .path = QString() });
    EXPECT_FALSE(empty.isLocalFile());
    EXPECT_FALSE(empty.isUrl());
}

TEST(FileItem, UploadingShowsLocalFileAndEndStatesDecide)
{
    FileItem item({ .path = QStringLiteral("/pics/a.png"), .uploadSource = QStringLiteral("auto_shortcut") });
    EXPECT_EQ(item.uploadSource, "auto_shortcut");
    item.fileKey = QStringLiteral("k1");
    // Moving path to another file leaves originalPath at the first one.
    item.path = QStringLiteral("/tmp/c.jpg");
    EXPECT_EQ(item.originalPath, QStringLiteral("/pics/a.png"));
    EXPECT_FALSE(item.isUrl()) << "a key with a local file still shows the file";

    item.path.reset();
    item.status = FileItem::STATUS_UPLOADED;
    EXPECT_TRUE(item.isUrl());

    // The failed status outweighs both the key and the final address.
    item.status = FileItem::STATUS_FAILED;
    item.finalUrl = QStringLiteral("https://x/y.jpg");
    EXPECT_FALSE(item.isUrl()) << "a failed item is never shown from an address";
}

TEST(FileItem, TextFormAndUploadKindCodes)
{
    FileItem item({ .fileKey = QStringLiteral("k9") });
    item.status = 2;
    item.percent = 0.5;
    EXPECT_EQ(item.toString(), "file-item-info:type=1; status=2; percent=0.5; fileKey=k9");
    // A missing key prints as null, and a zero percent keeps its decimal.
    EXPECT_EQ(FileItem().toString(), "file-item-info:type=1; status=1; percent=0.0; fileKey=null");

    // The numbers are fixed codes, so reordering the enum must not change them.
    EXPECT_EQ(uploadFileTypeCode(UploadFileType::billImage), 1);
    EXPECT_EQ(uploadFileTypeCode(UploadFileType::userAvatar), 2);
    EXPECT_EQ(uploadFileTypeCode(UploadFileType::importFile), 3);
}

} // namespace
