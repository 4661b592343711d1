#pragma once

#include <QByteArray>
#include <QString>

class ServerContext;
namespace httplib {
struct Response;
}

// The stored files of uploads, for the modules that take files of their own.
namespace StoredFiles {
// Stores the bytes under the key for the user, as an upload to the bucket
// does (size limit, content checked by its bytes, a key another user owns
// refused). The HTTP status, 200 when stored; `why` says why not.
int store(ServerContext &ctx, const QString &userId, const QString &bucket, const QString &key,
    const QByteArray &bytes, const char **why);
// Answers the stored file of the key (404 when there is none).
void send(ServerContext &ctx, const QString &key, httplib::Response &res);
} // namespace StoredFiles
