#pragma once

#include "core/configkit/config_kit_data.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// What the notice dialog shows of a delivered notice.
struct NoticeDialogData {
    QString title;
    QString content;
    QString gotoUrl;
    std::optional<QString> gotoTitle;
};

// What the upgrade dialog shows of an upgrade offer.
struct UpgradeDialogData {
    std::optional<QString> title;
    QString versionName;
    qint64 versionCode = -1;
    QStringList changeLogs;
    std::optional<QString> downloadUrl;
};

// Opens a link the way the app opens links (app links and web addresses).
using LinkOpener = std::function<void(const QString &url)>;

// "configkit_ignore_version" + "_" + versionCode.
QString upgradeIgnoreKey(qint64 versionCode);
bool isUpgradeIgnored(qint64 versionCode);

// Body of the notice dialog: title, content, "Close" and, with a link, a
// bold link button.
class ConfigKitNoticeDialog : public QWidget {
public:
    ConfigKitNoticeDialog(NoticeDialogData notice, LinkOpener openLink, QWidget *parent = nullptr);
};

// Body of the upgrade dialog: title, version line, at most six change lines,
// "Not Now" (remembers this version) and "Update Now".
class UpgradeVersionDialog : public QWidget {
public:
    static constexpr int kMaxChangeLines = 6;
    UpgradeVersionDialog(UpgradeDialogData offer, LinkOpener openLink, QWidget *parent = nullptr);
};

// Both open inside the shared dialog frame and cannot be closed by a tap
// outside; they complete when closed.
QCoro::Task<> showConfigKitNoticeDialog(QWidget *context, NoticeDialogData notice, LinkOpener openLink);
QCoro::Task<> showUpgradeVersionDialog(QWidget *context, UpgradeDialogData offer, LinkOpener openLink);

// What the home screen shows of a pull: the notice when there is one (it is
// counted as shown as its dialog opens), otherwise the upgrade offer unless
// this version was put off or the change-log sheet was shown at this start.
// Without an opener, links open through the app's link handler.
QCoro::Task<> showConfigKitData(
    QWidget *context, ConfigKitData data, LinkOpener openLink, bool changeLogShownThisStart = false);
