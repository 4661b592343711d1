#pragma once

#include <QList>
#include <QString>

#include <optional>

// One platform of the cross-platform page: its icon file (under "app/" on
// the resource host), name, optional description and link, which is either
// a web address or an instruction shown to the user.
struct CrossPlatformItem {
    QString iconFile;
    QString name;
    std::optional<QString> description;
    QString link;
    bool shown = true;

    QString getIcon() const;
};

namespace CrossPlatform {
// Every platform in page order, hidden ones included.
QList<CrossPlatformItem> allPlatforms();
// The platforms the page lists.
QList<CrossPlatformItem> shownPlatforms();
// Only "http://" and "https://" addresses go to the browser.
bool isWebLink(const QString &link);
constexpr int kInstructionToastMs = 3000;
} // namespace CrossPlatform
