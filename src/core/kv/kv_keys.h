#pragma once

#include <QString>

// Builders of settings keys shared by several screens.
class KVKeys {
public:
    // Last server refresh of a book's categories of one type (0 expense, 1 income).
    static QString getCategoryRefreshTime(qint64 bookId, int type)
    {
        return QStringLiteral("refresh_cate_%1_%2").arg(bookId).arg(type);
    }
};
