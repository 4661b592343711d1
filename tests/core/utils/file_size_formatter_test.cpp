#include "utils/file_size_formatter.h"

#include <gtest/gtest.h>

TEST(FileSizeFormatter, WritesByteCountsWithTheirUnit)
{
    const std::pair<qint64, const char *> cases[] = {
        { -5, "0 B" },
        { 0, "0 B" },
        { 1, "1 B" },
        { 1023, "1023 B" },
        { 1024, "1 KB" },
        { 1536, "1.5 KB" },
        { 1126, "1.1 KB" },
        { 5242880, "5 MB" },
        { 1048575, "1024 KB" }, // the unit is chosen before the value is cut
        { 10485760, "10 MB" }, // a whole ten keeps its zero
        { qint64(1) << 40, "1 TB" },
        { std::numeric_limits<qint64>::max(), "8 EB" },
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(FileSizeFormatter::formatFileSize(bytes), QString::fromLatin1(expected)) << bytes;
}
