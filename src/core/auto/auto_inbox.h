#pragma once

#include <QString>

#include <optional>

// The folder of the app's own data directory where outside tools drop the
// screenshots of automation payloads and links. An image path from outside
// is taken only when it names an image file inside this folder: nothing
// else is ever read, uploaded or deleted on their behalf.
class AutoInbox {
public:
    // Created on first use.
    static QString dir();
    // The cleaned absolute path of an image file inside the inbox, or none.
    static std::optional<QString> acceptedImage(const QString &path);
};
