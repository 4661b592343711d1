#pragma once

#include <QByteArray>
#include <QString>

// Headers of multipart form parts whose names come from data.
namespace FormData {
// A file name as the quoted filename parameter carries it: a quote or a
// line break is percent-encoded, as browsers do, so the name can neither
// end the parameter nor start a header of its own.
QByteArray quotedFileName(const QString &name);
// `form-data; name="<field>"; filename="<name>"` with the name quoted.
QByteArray fileDisposition(const QByteArray &field, const QString &fileName);
} // namespace FormData
