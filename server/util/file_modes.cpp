/*
 * Holds paths to their owner's account through POSIX mode bits. The functions that create a path
 * report failure through their result and an optional error text, while the others work on what
 * exists and stay silent when stat fails.
 */
#include "util/file_modes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileModes {

bool ownFolder(const QString &path, QString *error)
{
    const QByteArray p = QFile::encodeName(path);
    if (!QDir().mkpath(path) || ::chmod(p.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1 private: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool ownFile(const QString &path, QString *error)
{
    const QByteArray p = QFile::encodeName(path);
    // The mode given here counts only when the file is created, so fchmod sets it for an existing
    // one; without O_TRUNC its content stays.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (error)
            *error = QStringLiteral("cannot make %1 private: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

void tighten(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st { };
    // 0644 & 077 is 044, so the file becomes 0600; 0400 gives 0 and keeps its stricter mode.
    if (::stat(p.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(p.constData(), 0600);
}

QString othersCanRead(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st { };
    if (::stat(p.constData(), &st) != 0)
        return {}; // the TLS layer says it cannot read it
    if ((st.st_mode & S_IROTH) != 0)
        return QStringLiteral("the TLS key %1 can be read by every user of this machine: "
                              "make it readable by the server alone (chmod 600)")
            .arg(path);
    return {};
}

} // namespace FileModes
