/*
 * Scales a byte count by 1024 until it fits a unit, then prints it with at most one decimal.
 */
#include "utils/file_size_formatter.h"

#include "common/money/decimal.h"

#include <QRegularExpression>

QString FileSizeFormatter::formatFileSize(qint64 bytes)
{
    static const char *const units[] = { "B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB" };
    if (bytes < 1)
        return QStringLiteral("0 B");
    double value = double(bytes);
    int i = 0;
    // 1536 is divided once, giving 1.5 and i = 1, so "1.5 KB". The bound of 8 is the index of the
    // last unit.
    while (value >= 1024 && i < 8) {
        value /= 1024;
        ++i;
    }
    if (i == 0)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen first, so 1,048,575 bytes read "1024 KB".
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    QString text = toFixedText(value, 1);
    if (text.contains(QLatin1Char('.')))
        text.remove(trailingZeros);
    return text + QLatin1Char(' ') + QLatin1String(units[i]);
}
