#pragma once

#include <QString>

// A byte count as a short text ("0 B", "1023 B", "1.5 KB", "5 MB").
class FileSizeFormatter {
public:
    static QString formatFileSize(qint64 bytes);
};
