#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The seal of the settings store's secret values (the sign-in token, the
// account record, the upload token). Its key belongs to this installation:
// made at random on first use and kept in the desktop's keyring, or, where
// no keyring answers, in a file only this user can read, next to the data
// and never inside the settings file. Nothing the program ships can open it.
namespace SecretStore {
// Sealed values start with this.
inline const QString kSealedPrefix = QStringLiteral("s2:");

// Loads the key of the installation under `dataDir`, or makes it. With
// `useKeyring` false, or DOVANE_NO_KEYRING set, only the file is used.
QCoro::Task<bool> open(QString dataDir, bool useKeyring = true);
bool isOpen();
// Where the key came from: "keyring" or "file"; empty when not open.
QString keySource();
// The fallback key file's path for that data folder.
QString keyFilePath(const QString &dataDir);

// AES-256-GCM with a fresh nonce for every value.
QString seal(const QString &plain);
// A sealed value, or one of the form earlier versions wrote; throws when it
// does not open.
QString unseal(const QString &stored);

// Seals again, once, every secret value still in the earlier form; how many.
int migrateStoredValues();

// Tests: forget the loaded key.
void closeForTest();
} // namespace SecretStore
