#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>
#include <minizip/unzip.h>

// Entry name to bytes of a zip file read back; empty when it cannot be opened.
inline std::map<QString, QByteArray> readZipParts(const QString &path)
{
    std::map<QString, QByteArray> out;
    unzFile z = unzOpen64(QFile::encodeName(path).constData());
    if (!z)
        return out;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray bytes(qsizetype(info.uncompressed_size), '\0');
        unzOpenCurrentFile(z);
        unzReadCurrentFile(z, bytes.data(), unsigned(bytes.size()));
        unzCloseCurrentFile(z);
        out[QString::fromUtf8(name)] = bytes;
    }
    unzClose(z);
    return out;
}
