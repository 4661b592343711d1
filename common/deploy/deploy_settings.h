#pragma once

#include <QHash>
#include <QString>

// Values that differ per deployment: hosts, signing constants, cipher keys,
// analytics and feedback credentials. The built-in defaults live in the
// packaged ":/deploy_defaults.json"; a deployment file overrides them
// (DOVANE_DEPLOY_SETTINGS names it, else "deploy.json" beside the program).
// Values are never logged.
class DeploySettings {
public:
    // Reads the defaults and the deployment file. Safe to call again.
    static void load();
    // The value of a key; a key that is not known at all is a programming
    // error and gives an empty text with a warning naming the key.
    static QString value(const QString &key);
    static int intValue(const QString &key, int fallback = 0);

    // A value given at start-up (the own-server option points the hosts
    // at one address); later reads see it.
    static void set(const QString &key, const QString &value);

    // Tests give their own values.
    static void overrideForTest(const QString &key, const QString &value);
    static void resetForTest();

private:
    static QHash<QString, QString> &values();
    static bool &loaded();
};
