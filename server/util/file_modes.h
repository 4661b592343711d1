#pragma once

#include <QString>

// The server's data holds tokens, codes and every user's bills: its folder
// and files are for the server's own account alone, whatever the umask.
namespace FileModes {
// Creates the folder if needed and makes it 0700.
bool ownFolder(const QString &path, QString *error);
// Creates the file empty if needed and makes it 0600 (an existing one too).
bool ownFile(const QString &path, QString *error);
// Makes a file that exists 0600; nothing when there is none.
void tighten(const QString &path);
// Empty when only its owner (and group) can read the file; else why not.
QString othersCanRead(const QString &path);
} // namespace FileModes
