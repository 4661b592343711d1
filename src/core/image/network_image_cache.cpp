/*
 * Serves pictures by url from packaged covers, memory or disk, and downloads the missing ones.
 * `request` and `fetch` both lead through `start`, which admits one download per url, and `send`,
 * whose finished handler stores the bytes or records the failure, emits the signals and wakes
 * waiting coroutines. `_order` and `_memory` hold the same urls and `_used` the sum of their byte
 * sizes; the three must change together.
 */
#include "core/image/network_image_cache.h"
#include "core/startup/first_frame_gate.h"

#include "bean/book.h"
#include "common/time/clock.h"
#include "core/config/app_paths.h"
#include "core/network/proxy/proxy_http_overrides.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qint64 kMaxImageBytes = 20 * 1024 * 1024;
constexpr int kTransferTimeoutMs = 30000;
} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    // Created on the first call and not deleted, so it takes no part in static destruction at
    // exit.
    static NetworkImageCache *cache = new NetworkImageCache(defaultDirectory());
    return *cache;
}

NetworkImageCache::NetworkImageCache(QString directory, qsizetype memoryLimitBytes, QObject *parent)
    : QObject(parent)
    , _dir(std::move(directory))
    , _limit(memoryLimitBytes)
{
}

NetworkImageCache::~NetworkImageCache() = default;

QString NetworkImageCache::defaultDirectory()
{
    return QDir(AppPaths::tempDir()).filePath(QStringLiteral("libCachedImageData"));
}

bool NetworkImageCache::isFetchable(const QString &url)
{
    const QUrl u(url);
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"))
        && !u.host().isEmpty();
}

QString NetworkImageCache::fileFor(const QString &url) const
{
    // A digest keeps the file name free of anything the url could smuggle in.
    const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The name is 40 hex digits and depends on the url alone, so a later run finds the same file.
    return QDir(_dir).filePath(QString::fromLatin1(key));
}

std::optional<QByteArray> NetworkImageCache::cached(const QString &url)
{
    // A packaged cover wins over both stores; if its file cannot be opened, the lookup goes on as
    // usual.
    if (const QString packaged = Book::packagedCoverOf(url); !packaged.isEmpty()) {
        QFile f(packaged);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    if (auto it = _memory.find(url); it != _memory.end()) {
        // Splicing moves the list node without invalidating the iterator kept in `_memory`.
        _order.splice(_order.begin(), _order, it->second);
        return it->first;
    }
    QFile f(fileFor(url));
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        // An empty file counts as a miss, so the caller can download the picture again.
        if (!bytes.isEmpty()) {
            remember(url, bytes);
            return bytes;
        }
    }
    return std::nullopt;
}

void NetworkImageCache::remember(const QString &url, const QByteArray &bytes)
{
    // The old entry goes first, or its size would be counted twice and its node would stay in the
    // list.
    if (auto it = _memory.find(url); it != _memory.end()) {
        _used -= it->first.size();
        _order.erase(it->second);
        _memory.erase(it);
    }
    // A picture larger than the whole limit would push out everything else; it stays on disk
    // alone.
    if (bytes.size() > _limit)
        return;
    _order.push_front(url);
    _memory.insert(url, { bytes, _order.begin() });
    _used += bytes.size();
    // The newest entry sits at the front and fits the limit by itself, so the loop ends before
    // reaching it. With a 32 MB limit, 30 MB in use and 5 MB added, entries leave from the back
    // until at least 3 MB are freed.
    while (_used > _limit && !_order.empty()) {
        const QString oldest = _order.back();
        _order.pop_back();
        auto it = _memory.find(oldest);
        _used -= it->first.size();
        _memory.erase(it);
    }
}

namespace {
constexpr qint64 kFirstRetryMs = 15'000;
constexpr qint64 kLongestRetryMs = 10 * 60'000;
} // namespace

void NetworkImageCache::request(const QString &url)
{
    // The entry stays when its time has passed, so another failure doubles the delay instead of
    // starting over.
    if (const auto wait = _backoff.constFind(url);
        wait != _backoff.cend() && Clock::instance().nowMs() < wait->notBeforeMs)
        return;
    start(url);
}

void NetworkImageCache::start(const QString &url)
{
    // The disk is not looked at here: a picture that is in a file but not in memory would be
    // downloaded again, so callers ask `cached` first.
    if (!isFetchable(url) || _inFlight.contains(url) || _memory.contains(url))
        return;
    // Marked before the gate opens, so calls made while the download is still held back do not
    // queue a second one.
    _inFlight.insert(url);
    // Fetched once the start has shown the home's rows (an https address
    // would load OpenSSL before them); waiters wait as for any fetch.
    FirstFrameGate::instance().whenOpen(this, [this, url] { send(url); });
}

void NetworkImageCache::send(const QString &url)
{
    if (!_nam) {
        _nam = ProxyHttpOverrides::createHttpClient();
        _nam->setParent(this);
        _nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkRequest req { QUrl(url) };
    req.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = _nam->get(req);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, url](qint64 received, qint64 total) {
        // Aborting ends the reply with an error, so an oversized picture takes the failure path
        // below and gets a retry delay.
        if (received > kMaxImageBytes) {
            reply->abort();
            return;
        }
        emit progress(url, received, total > 0 ? total : -1);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        // Cleared before any signal goes out, so a slot that asks for the url again is not turned
        // away as a duplicate.
        _inFlight.remove(url);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        // An empty body is a failure even with status 200, as `cached` could not return it later.
        if (bytes.isEmpty() || status < 200 || status >= 300) {
            LoadError error;
            error.httpStatus = status;
            error.message = status > 0
                ? reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
                : reply->errorString();
            if (status > 0 && error.message.isEmpty())
                error.message = QStringLiteral("HTTP %1").arg(status);
            _errors.insert(url, error);
            Backoff &wait = _backoff[url];
            // Successive failures wait 15, 30, 60, 120, 240 and 480 s, then 600 s each time.
            wait.delayMs = wait.delayMs ? std::min(wait.delayMs * 2, kLongestRetryMs) : kFirstRetryMs;
            wait.notBeforeMs = Clock::instance().nowMs() + wait.delayMs;
            emit failed(url);
            emit settled(url);
            wakeWaiters(url);
            return;
        }
        _errors.remove(url);
        _backoff.remove(url);
        QDir().mkpath(_dir);
        // QSaveFile replaces the target on commit, so a reader does not meet a half-written
        // picture. The memory copy and the signals follow whether or not the write succeeded.
        QSaveFile out(fileFor(url));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
            out.commit();
        }
        remember(url, bytes);
        emit ready(url);
        emit settled(url);
        wakeWaiters(url);
    });
}

// Awaitable that suspends a coroutine until the url's download settles. If `start` began nothing
// because the picture is already in memory, the url is not in flight and the coroutine continues
// at once. Several coroutines may wait on one url.
class NetworkImageCache::SettledWait {
public:
    SettledWait(NetworkImageCache *cache, QString url)
        : _cache(cache)
        , _url(std::move(url))
    {
    }
    bool await_ready() const noexcept { return !_cache->_inFlight.contains(_url); }
    void await_suspend(std::coroutine_handle<> waiting) { _cache->_waiters[_url].push_back(waiting); }
    void await_resume() const noexcept { }

private:
    NetworkImageCache *_cache;
    QString _url;
};

void NetworkImageCache::wakeWaiters(const QString &url)
{
    const auto it = _waiters.find(url);
    if (it == _waiters.end())
        return;
    // Taken out of the map before resuming, so a coroutine that fetches the same url again joins a
    // new list.
    std::vector<std::coroutine_handle<>> waiting = std::move(it.value());
    _waiters.erase(it);
    // Later, from the event loop, so a waiter never runs inside the reply's handler.
    QMetaObject::invokeMethod(
        this,
        [waiting = std::move(waiting)] {
            for (std::coroutine_handle<> h : waiting)
                h.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<QByteArray>> NetworkImageCache::fetch(QString url)
{
    // `start` is called directly, past the delay that `request` obeys; a download already running
    // is joined. The result is read back through `cached`, so a failure yields none and a picture
    // too large for memory comes from its file.
    if (std::optional<QByteArray> bytes = cached(url))
        co_return bytes;
    if (!isFetchable(url))
        co_return std::nullopt;
    start(url);
    // The transfer time-out bounds this wait: every request settles.
    co_await SettledWait(this, url);
    co_return cached(url);
}

void NetworkImageCache::store(const QString &url, const QByteArray &bytes)
{
    // Empty bytes would read back as a miss.
    if (bytes.isEmpty())
        return;
    QDir().mkpath(_dir);
    QSaveFile out(fileFor(url));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes);
        out.commit();
    }
    remember(url, bytes);
    // `settled` is left out because no download ran.
    emit ready(url);
}

void NetworkImageCache::removeFile(const QString &url)
{
    QFile::remove(fileFor(url));
}

void NetworkImageCache::evict(const QString &url)
{
    // The file stays, so the next `cached` loads the picture into memory again unless `removeFile`
    // was called too.
    if (auto it = _memory.find(url); it != _memory.end()) {
        _used -= it->first.size();
        _order.erase(it->second);
        _memory.erase(it);
    }
}

std::optional<NetworkImageCache::LoadError> NetworkImageCache::lastError(const QString &url) const
{
    // An error lasts until a download of the url succeeds or `clear` runs.
    if (auto it = _errors.find(url); it != _errors.end())
        return *it;
    return std::nullopt;
}

void NetworkImageCache::clear()
{
    // `_inFlight` and `_waiters` are left alone: running downloads must still settle and wake
    // their coroutines, and they put their pictures back afterwards.
    _memory.clear();
    _order.clear();
    _errors.clear();
    _backoff.clear();
    _used = 0;
    // The directory itself goes too, which is why each write calls mkpath first.
    QDir(_dir).removeRecursively();
}
