#pragma once

#include "common/json/json.h"

#include <QString>

#include <optional>

class ServerContext;
class Sql;
struct Call;

// Addresses of this server's own files (uploads and the pictures it draws)
// as devices keep them. A device writes down the address it reached the
// server at; another machine of the household reaches it at another one, so
// what the server answers is rebuilt from the path for whoever asks.
namespace OwnStorage {
// The path after the host ("covers/x.png!headimages", the image style kept)
// when `address` is on a host and port this server is reached at (the
// asker's `origin`, the public address, or, on the port it listens on, a
// loopback or interface address of this machine) and the path names a file
// it holds: a stored upload's key or a picture it draws. Anything else
// (another host, a path of nothing held, a query or fragment) is none.
std::optional<QString> pathOf(
    const ServerContext &ctx, Sql &db, const QString &address, const QString &origin);
// The key of such a path: without the image style.
QString keyOf(const QString &path);

// A book cover as answered: an address of our own kept before covers were
// kept as keys answers its key, as a new one is kept; anything else as kept.
Json cover(const Call &c, const Json &kept);
// An avatar as answered: on our own storage, the asker's own address of it
// (the app draws an avatar from its whole address); anything else as kept.
QString avatar(const ServerContext &ctx, Sql &db, const QString &kept, const QString &origin);
QString avatar(const Call &c, const QString &kept);
} // namespace OwnStorage

// True when the key names a picture this server draws (covers, the default
// cover, the random avatars).
bool drawnPicture(const QString &key);
