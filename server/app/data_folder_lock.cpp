#include "app/data_folder_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::take(const QString &dataDir, QString *error)
{
    const QString path = QDir(dataDir).filePath(QLatin1String(kFileName));
    const QByteArray name = QFile::encodeName(path);
    // The file is never removed: a server that opened it just before the
    // removal would lock a file nobody else sees.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, systemError());
        return nullptr;
    }
    int got = -1;
    do
        got = ::flock(fd, LOCK_EX | LOCK_NB);
    while (got != 0 && errno == EINTR);
    if (got != 0) {
        const bool held = errno == EWOULDBLOCK;
        const QString why = systemError();
        // The holder wrote its process id once it held the lock.
        char text[32] = {};
        const ssize_t n = held ? ::pread(fd, text, sizeof text - 1, 0) : 0;
        ::close(fd);
        const QString pid = QString::fromLatin1(text, n > 0 ? int(n) : 0).trimmed();
        *error = held
            ? QStringLiteral("another dovane-server%1 is using the data folder %2; stop it, or give "
                             "this one a data folder of its own")
                  .arg(pid.isEmpty() ? QString() : QStringLiteral(" (process %1)").arg(pid),
                      QDir::toNativeSeparators(dataDir))
            : QStringLiteral("cannot lock %1: %2").arg(path, why);
        return nullptr;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Without the note the lock still holds; only a second start's message lacks the id.
    [[maybe_unused]] const bool noted
        = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock()
{
    ::close(_fd);
}
