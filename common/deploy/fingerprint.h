#pragma once

#include <QByteArray>
#include <QString>

// How a certificate's SHA-256 digest is written for a person to compare: the
// server prints it and the app shows it, so both must write it the same way.
inline QString fingerprintText(const QByteArray &sha256)
{
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}
