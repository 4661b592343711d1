/*
 * Verifies that AppPaths::dataDir() does more than return a path: it creates the folder with
 * access for its owner only, and on a later call tightens a folder and files that have become
 * readable to others. The location comes from the environment variable DOVANE_DATA_DIR, which is
 * changed for the whole process and put back at the end.
 */
#include "core/config/app_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Removes the bits that describe the current user and keeps owner, group and other. A leftover
// group or other bit therefore still makes the comparisons fail.
QFile::Permissions ownerBits(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Every bill and the settings are in the data folder: under the usual umask
// they would be readable by every local user.
TEST(AppPathsTest, TheDataFolderAndItsFilesAreTheOwnersAlone)
{
    QTemporaryDir parent;
    const QByteArray kept = qgetenv("DOVANE_DATA_DIR");
    const QString data = parent.filePath(QStringLiteral("Dovane"));
    qputenv("DOVANE_DATA_DIR", data.toUtf8());
    // The destructor restores the variable even when an ASSERT leaves the test early.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("DOVANE_DATA_DIR", value); }
    } restore { kept };

    // Nothing has created the folder yet, so the permissions read next come from this call.
    ASSERT_EQ(AppPaths::dataDir(), data);
    EXPECT_EQ(ownerBits(data), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QFile::Permissions readable
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QStringList files { QStringLiteral("dovaneapp.db"), QStringLiteral("dovaneapp.db-wal"),
        QStringLiteral("settings.json") };
    for (const QString &name : files) {
        QFile f(QDir(data).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QFile::setPermissions(f.fileName(), readable);
    }
    QFile::setPermissions(data, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // Called for its side effect: the folder goes from 0755 back to 0700, and the files, the
    // "-wal" one included, from 0644 to 0600.
    AppPaths::dataDir();
    EXPECT_EQ(ownerBits(data), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &name : files)
        EXPECT_EQ(ownerBits(QDir(data).filePath(name)), QFile::ReadOwner | QFile::WriteOwner)
            << name.toStdString();
}

} // namespace
