#pragma once

#include <QString>

#include <memory>

// One server per data folder: its outbox, files, kept port and SQLite
// database are written on the assumption that no other process does. The
// lock is the kernel's (flock on a file in the folder), held as long as
// the descriptor is open, so it ends with the process however that ends:
// a server that was killed never blocks the next start.
class DataFolderLock {
public:
    static constexpr const char *kFileName = "dovane-server.lock";

    // The lock of `dataDir`, or none with the reason in `error` (another
    // server holds it, or the file cannot be made).
    static std::unique_ptr<DataFolderLock> take(const QString &dataDir, QString *error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

private:
    explicit DataFolderLock(int fd)
        : _fd(fd)
    {
    }
    const int _fd;
};
