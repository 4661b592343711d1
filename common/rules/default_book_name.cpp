#include "common/rules/default_book_name.h"

#include <QStringList>

namespace DefaultBookName {

bool isUnchosen(const QString &name)
{
    // The catalogue's "book_default_name" in each language (a test holds
    // them to it).
    static const QStringList defaults { QStringLiteral("初始账本"), QStringLiteral("初始帳本"),
        QStringLiteral("Initial Book") };
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || defaults.contains(trimmed);
}

} // namespace DefaultBookName
