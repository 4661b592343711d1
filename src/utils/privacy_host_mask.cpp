/*
 * Reduces a URL or bare host to a masked host by splitting it at the dots and hiding most of the
 * second-last label; empty text or an invalid URL gives an empty string.
 */
#include "utils/privacy_host_mask.h"

#include <QStringList>
#include <QUrl>

QString _maskLabel(const QString &label)
{
    return label.isEmpty() ? QStringLiteral("*") : QStringLiteral("*") + label.back();
}

QString sanitizeAndMaskHost(const QString &text)
{
    QString input = text.trimmed();
    if (input.isEmpty())
        return QString();
    // Without a scheme QUrl would read "alpha.beta/x" as a path and find no host.
    if (!input.contains(QLatin1String("://")))
        input = QStringLiteral("https://") + input;
    const QUrl url(input, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return QString();
    const QStringList labels = host.split(QLatin1Char('.'));
    const qsizetype n = labels.size();
    if (n < 2)
        return QStringLiteral("*");
    if (n == 2)
        return _maskLabel(labels.first()) + QLatin1Char('.') + labels.last();
    const QString prefix = labels.mid(0, n - 2).join(QLatin1Char('.'));
    const QString &second = labels.at(n - 2);
    const QString &top = labels.last();
    if (prefix == QLatin1String("api"))
        return QStringLiteral("api.") + _maskLabel(second) + QLatin1Char('.') + top;
    return prefix + QStringLiteral("*.") + (second.isEmpty() ? QStringLiteral("*") : QString(second.back()))
        + QLatin1Char('.') + top;
}
