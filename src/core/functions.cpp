/*
 * Provides process-wide helpers for refresh marks, toasts, the clipboard, opening links and files,
 * ids and small text tasks. Toasts and launches go through two replaceable hooks, each with a
 * fallback while unset: the log for toasts, the desktop for launches. The variants that report to
 * the user build on the same launch path and add a toast when it returns false.
 */
#include "core/functions.h"

#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/crash/crashkit/crash_kit_handler.h"
#include "utils/logger/logger.h"
#include "utils/money/dv_money_formatter.h"
#include "utils/package_util.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QUuid>

#include <stdexcept>

namespace {
struct Hooks {
    ToastSink toast;
    std::function<bool(const QUrl &)> launch;
};
// A function-local static exists from its first use, so a hook may be set or read before main()
// without depending on initialization order.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

void show(const ToastRequest &request)
{
    if (hooks().toast)
        hooks().toast(request);
    else
        qCDebug(lcDovane).noquote() << (request.error ? "toastError:" : "toast:") << request.text;
}

// Long enough to read, or copy, an address.
constexpr int kOpenFailedToastMs = 6000;

bool defaultLaunch(const QUrl &url)
{
    // Only a GUI application can hand a URL to the desktop.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}
} // namespace

// The mark is the time of recording, not of expiry; the interval is given when checking. isExpired
// must be called with the same userKV, or it looks in the other store.
void recordExpire(const QString &key, bool userKV)
{
    if (userKV)
        KV::saveUserInt(key, nowMs());
    else
        KV::saveSysInt(key, nowMs());
}

bool isExpired(const QString &key, qint64 intervalMs, bool userKV)
{
    std::optional<qint64> mark;
    try {
        mark = userKV ? KV::getUserInt(key) : KV::getSysInt(key);
    } catch (const std::exception &e) {
        qWarning() << "刷新标记不可读" << key << e.what();
        // An unreadable mark counts as expired, so the caller refreshes instead of being blocked
        // by a bad value.
        return true;
    }
    // No mark means expired. The limit itself is still fresh: with mark 1000 and interval 500,
    // 1500 is not expired and 1501 is.
    return !mark || nowMs() - *mark > intervalMs;
}

// An empty function is accepted and sends toasts back to the log.
void setToastSink(ToastSink sink)
{
    hooks().toast = std::move(sink);
}

void toast(
    const QString &text, bool announce, int durationInMillSec, std::optional<int> gravity, bool isDebug)
{
    if (isDebug && !showDebugInfo())
        return;
    ToastRequest r;
    r.text = text;
    r.durationMs = durationInMillSec;
    r.gravity = gravity;
    if (announce)
        r.announceText = text.trimmed();
    show(r);
}

void toastError(const QString &text)
{
    ToastRequest r;
    r.text = text;
    r.durationMs = 2000;
    r.error = true;
    r.announceText = text.trimmed();
    show(r);
}

ToastColors toastColorsFor(const QString &themeId, bool platformDark)
{
    // The two named themes override the platform, and any other id follows it: "dblack" is dark on
    // a light platform too. The toast contrasts with the theme, so a dark theme gets a light
    // background with black text.
    const bool darkTheme
        = themeId == QLatin1String("dblack") || (themeId != QLatin1String("white") && platformDark);
    if (darkTheme)
        return { 0xFFCAD3DB, 0xFF000000 };
    return { 0xFF282C35, 0xFFFFFFFF };
}

void copyToClipboard(const QString &text, std::optional<QString> toastMsg)
{
    if (text.isEmpty())
        return;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
    else
        qWarning("没有剪贴板可用");
    toast(toastMsg.value_or(S::common_copied()));
}

void setUrlLauncher(std::function<bool(const QUrl &)> launcher)
{
    hooks().launch = std::move(launcher);
}

QCoro::Task<bool> openUrl(QString url, bool beautyUrl)
{
    // Every std::exception in here, from preparing the address or from the launcher, becomes
    // false. A launcher that simply returns false is not logged or reported.
    try {
        const QString target = beautyUrl ? PackageUtils::beautyWebUrl(url) : url;
        const QUrl parsed(target, QUrl::StrictMode);
        if (!parsed.isValid())
            throw std::invalid_argument(parsed.errorString().toStdString());
        if (parsed.scheme().isEmpty())
            throw std::invalid_argument("no scheme");
        co_return hooks().launch ? hooks().launch(parsed) : defaultLaunch(parsed);
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("openUrl failed: url=") + url + QStringLiteral(" ex=")
            + QString::fromUtf8(e.what());
        loge(text);
        CrashKitHandler::uploadLog(text);
        co_return false;
    }
}

QCoro::Task<bool> openUrlOrSay(QString url, bool beautyUrl)
{
    auto open = openUrl(url, beautyUrl);
    const bool opened = co_await std::move(open);
    // The toast shows the address as passed in, without the parameters that beautyUrl may add.
    if (!opened)
        toast(S::common_open_link_failed(url), true, kOpenFailedToastMs);
    co_return opened;
}

bool openFileOrSay(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = hooks().launch ? hooks().launch(url) : defaultLaunch(url);
    if (!opened) {
        logw(QStringLiteral("openFile: nothing opened ") + path);
        toast(S::common_open_file_failed(QDir::toNativeSeparators(path)), true, kOpenFailedToastMs);
    }
    return opened;
}

qint64 generateId()
{
    // Adding 100000 keeps the random part at six digits, so ids from different milliseconds sort
    // by time. Milliseconds 1700000000000 and random 123456 give 1700000000000123456, which fits
    // in 63 bits.
    const quint32 random = QRandomGenerator::global()->bounded(100000u) + 100000u;
    return (QString::number(nowMs()) + QString::number(random)).toLongLong();
}

QString md5_encode(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<QString> getUploadFileKey(UploadFileType type)
{
    // Id128 writes 32 hex digits without braces or hyphens. Each call makes a new key, so the
    // caller must keep it to find the upload again.
    const QString key = QUuid::createUuid().toString(QUuid::Id128).toLower();
    if (type == UploadFileType::importFile)
        return QStringLiteral("importfile/") + key;
    return key;
}

bool strEquals(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent values are not equal here, unlike with the == of std::optional.
    return a && b && *a == *b;
}

bool textIsEmpty(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

QString getCategoryFirstChar(const std::optional<QString> &name)
{
    if (!name || name->isEmpty())
        return QStringLiteral("-");
    const QChar first = name->at(0);
    // A character outside the basic plane takes two QChars, so both are returned together; half a
    // pair can't be displayed and gives "-" like an empty name.
    if (first.isHighSurrogate()) {
        if (name->size() > 1 && name->at(1).isLowSurrogate())
            return name->left(2);
        return QStringLiteral("-");
    }
    if (first.isLowSurrogate())
        return QStringLiteral("-");
    return QString(first);
}

double string2Double(const QString &text, int fractionDigits)
{
    return DVMoneyFormatter::string2Double(text, 0, fractionDigits);
}

QString getFileName(const QString &file)
{
    return QFileInfo(file).fileName();
}
