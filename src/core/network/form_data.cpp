/*
 * Builds the disposition text of a multipart form part, escaping the file name on the way.
 */
#include "core/network/form_data.h"

namespace FormData {

QByteArray quotedFileName(const QString &name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        // Bytes of multi-byte UTF-8 characters never equal these ASCII values, so they pass
        // unchanged; a"b becomes a%22b.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QByteArray fileDisposition(const QByteArray &field, const QString &fileName)
{
    return QByteArray("form-data; name=\"") + field + "\"; filename=\"" + quotedFileName(fileName) + '"';
}

} // namespace FormData
