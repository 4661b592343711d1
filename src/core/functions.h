#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Small functions every subsystem calls: refresh limits, toasts, clipboard,
// URL opening, ids and keys, and a few text helpers.

// Refresh limits: a mark is the time in milliseconds under a settings key,
// per user unless `userKV` is false.
void recordExpire(const QString &key, bool userKV = true);
bool isExpired(const QString &key, qint64 intervalMs, bool userKV = true);

// Toasts are shown by the UI once it registers a sink; until then they are
// logged. A request carries what the overlay needs.
struct ToastRequest {
    QString text;
    int durationMs = 2000;
    std::optional<int> gravity; // alignment flags; none means centred
    bool error = false; // the red error toast
    QString announceText; // trimmed text for screen readers; empty: none
};
using ToastSink = std::function<void(const ToastRequest &)>;
void setToastSink(ToastSink sink);

// A debug toast (isDebug) shows only for the developer accounts (showDebugInfo).
void toast(const QString &text, bool announce = true, int durationInMillSec = 2000,
    std::optional<int> gravity = std::nullopt, bool isDebug = false);
void toastError(const QString &text);

// Colours of the normal toast for a theme id and the platform's brightness.
struct ToastColors {
    quint32 background; // ARGB
    quint32 text;
};
ToastColors toastColorsFor(const QString &themeId, bool platformDark);

// Puts a non-empty text on the clipboard and confirms with a toast.
void copyToClipboard(const QString &text, std::optional<QString> toastMsg = std::nullopt);

// Opening URLs: beautyUrl appends the client's web parameters; launching is
// the platform's, replaceable in tests. A failure (an address that does not
// parse, a launcher that throws) is logged and sent to the crash reporter.
void setUrlLauncher(std::function<bool(const QUrl &)> launcher);
QCoro::Task<bool> openUrl(QString url, bool beautyUrl = true);
// As openUrl; when nothing opened it (no browser found), a toast says so
// and shows the address, so it can still be opened by hand.
QCoro::Task<bool> openUrlOrSay(QString url, bool beautyUrl = true);
// Opens a local file in the desktop's app for it; when none opened it, a
// toast says so with the file's path.
bool openFileOrSay(const QString &path);

// A new local id: current milliseconds followed by a random 100000..199999.
qint64 generateId();
QString md5_encode(const QString &text);

enum class UploadFileType { billImage, userAvatar, importFile };
std::optional<QString> getUploadFileKey(UploadFileType type);

bool strEquals(const std::optional<QString> &a, const std::optional<QString> &b);
bool textIsEmpty(const std::optional<QString> &text);
QString getCategoryFirstChar(const std::optional<QString> &name);
// Money text to number, by the money formatter's rule.
double string2Double(const QString &text, int fractionDigits = 2);
QString getFileName(const QString &file);
