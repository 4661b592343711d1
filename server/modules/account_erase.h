#pragma once

#include <QString>

class ServerContext;
class Sql;

namespace AccountErase {
// Everything the server keeps of a user who closes the account, inside the
// request's transaction: their row, the books they own (every member's bills,
// categories, tags, invitations and covers of those books), their bills in
// other people's books (left as tombstones without content, so the members'
// devices drop them), memberships, upload grants and stored files. The
// stored files leave the disk once the transaction ends.
void eraseUser(ServerContext &ctx, Sql &sql, const QString &userId);
} // namespace AccountErase
