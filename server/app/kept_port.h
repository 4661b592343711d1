#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ServerConfig;

// The server's address stays the same across starts, so the household's
// other machines keep reaching it: the port it listened on is kept in the
// data folder and taken again.
namespace KeptPort {
constexpr int kDefault = 8470;
// The port to listen on: the one given on the command line (`explicitPort`,
// 0 for any free port), else the configured one, else the kept one, else
// the default.
int choose(const ServerConfig &config, std::optional<int> explicitPort);
// Remembers the port listened on.
void keep(const QString &dataDir, int port);
// The one kept in the data folder, 0 when none.
int kept(const QString &dataDir);
// The addresses another machine would type to reach a server listening on
// `listenAddress`.
QStringList addressesForOthers(const QString &listenAddress, int port, bool tls);
} // namespace KeptPort
