#include "app/front_door.h"

#include "util/server_log.h"

#include <httplib.h>

#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// cpp-httplib answers one request read from a stream with this member,
// which its own connection loop calls; reached through a derived class.
struct RequestServer : httplib::Server {
    using Process = bool (httplib::Server::*)(
        httplib::Stream &, bool, bool &, const std::function<void(httplib::Request &)> &);
    static Process process() { return &RequestServer::process_request; }
};

// Time for an answer to go out before the next request's deadline starts.
constexpr std::int64_t kAnswerAllowanceMs = 30'000;
// A connection whose headers are half in is looked at again after this.
constexpr std::int64_t kRecheckMs = 100;
// What a plain request must have sent before it gets a worker: its headers
// and this much of its body (all of it when smaller).
constexpr size_t kPeekBytes = 80 * 1024;
constexpr size_t kBodyFirstBytes = 64 * 1024;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string peerOf(const sockaddr_storage &a)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(a).sin_addr, text, sizeof text);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr, text, sizeof text);
    return text;
}

// Content-Length of the headers (in lower case), 0 when none is given.
size_t contentLength(const std::string &lower)
{
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    return size_t(std::strtoull(lower.c_str() + at + 17, nullptr, 10));
}
} // namespace

namespace {
// A connection's bytes, plain or inside TLS, as the library reads and
// writes them. It lives as long as the connection, so what was read ahead
// of one request (a pipelined next one) is there for the next worker.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, int readSec, int writeSec)
        : _fd(fd)
        , _readMs(readSec * 1000)
        , _writeMs(writeSec * 1000)
    {
    }
    ~ConnectionStream() override
    {
        if (_ssl)
            SSL_free(_ssl);
    }
    ConnectionStream(const ConnectionStream &) = delete;
    ConnectionStream &operator=(const ConnectionStream &) = delete;

    // Takes the TLS handshake; the socket stays blocking, the deadline of
    // the connection cuts a stalled one off.
    bool handshake(SSL_CTX *ctx)
    {
        _ssl = SSL_new(ctx);
        return _ssl && SSL_set_fd(_ssl, _fd) == 1 && SSL_accept(_ssl) == 1;
    }
    bool handshaken() const { return _ssl != nullptr; }
    SSL *ssl() const { return _ssl; }
    // Bytes of a request already read from the socket.
    bool buffered() const { return _off < _buf.size() || (_ssl && SSL_pending(_ssl) > 0); }
    void closeTls()
    {
        if (_ssl)
            SSL_shutdown(_ssl);
    }

    bool is_readable() const override { return buffered() || waitFor(POLLIN, _readMs); }
    bool is_writable() const override { return waitFor(POLLOUT, _writeMs); }
    ssize_t read(char *ptr, size_t size) override
    {
        if (_off < _buf.size()) {
            const size_t n = std::min(size, _buf.size() - _off);
            std::memcpy(ptr, _buf.data() + _off, n);
            _off += n;
            return ssize_t(n);
        }
        if (_ssl) {
            if (SSL_pending(_ssl) <= 0 && !waitFor(POLLIN, _readMs))
                return -1;
            const int n = SSL_read(_ssl, ptr, int(std::min<size_t>(size, 1 << 30)));
            return n > 0 ? n : -1;
        }
        if (!waitFor(POLLIN, _readMs))
            return -1;
        // The library reads a request's lines a byte at a time.
        if (size < kReadAhead) {
            _buf.resize(kReadAhead);
            const ssize_t n = ::recv(_fd, _buf.data(), _buf.size(), 0);
            _buf.resize(size_t(std::max<ssize_t>(n, 0)));
            _off = 0;
            if (n <= 0)
                return n;
            return read(ptr, size);
        }
        return ::recv(_fd, ptr, size, 0);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        if (!waitFor(POLLOUT, _writeMs))
            return -1;
        if (_ssl) {
            const int n = SSL_write(_ssl, ptr, int(std::min<size_t>(size, 1 << 30)));
            return n > 0 ? n : -1;
        }
        return ::send(_fd, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return _fd; }

private:
    static constexpr size_t kReadAhead = 4096;

    bool waitFor(short events, int ms) const
    {
        pollfd p { _fd, events, 0 };
        for (;;) {
            const int n = ::poll(&p, 1, ms);
            if (n >= 0 || errno != EINTR)
                return n > 0;
        }
    }
    void address(int (*get)(int, sockaddr *, socklen_t *), std::string &ip, int &port) const
    {
        sockaddr_storage a {};
        socklen_t len = sizeof a;
        ip.clear();
        port = 0;
        if (get(_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        ip = peerOf(a);
        if (a.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port);
        else if (a.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port);
    }

    const int _fd;
    const int _readMs;
    const int _writeMs;
    SSL *_ssl = nullptr;
    std::string _buf;
    size_t _off = 0;
};
} // namespace

struct FrontDoor::Connection {
    std::uint64_t id = 0;
    int fd = -1; // ours: kept open until the worker is done, so its number is not reused
    std::string client;
    std::int64_t deadline = 0; // of the request now arriving (waiting connections)
    std::int64_t recheckAt = 0; // 0: polled for data
    std::int64_t idleSince = 0; // waiting for the next request since, none of it in yet
    std::atomic<std::int64_t> readBy { 0 }; // serving: 0 while a request is answered
    bool cut = false;
    bool released = false;
    int served = 0;
    size_t lowWater = 1; // SO_RCVLOWAT while its request comes in
    std::unique_ptr<ConnectionStream> stream;
};

namespace {
thread_local FrontDoor::Connection *servingNow = nullptr;
thread_local FrontDoor *workerOf = nullptr;
} // namespace

FrontDoor::FrontDoor(httplib::Server &http, int listening, Options options)
    : _http(http)
    , _listening(listening)
    , _options(options)
{
    if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        _wake[0] = _wake[1] = -1;
}

FrontDoor::~FrontDoor()
{
    stop();
    for (int fd : _wake)
        if (fd >= 0)
            ::close(fd);
}

void FrontDoor::start()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (int i = 0; i < _options.workers; ++i)
            addWorker();
    }
    _acceptor = std::thread([this] { acceptLoop(); });
}

void FrontDoor::addWorker()
{
    const std::uint64_t id = _nextWorker++;
    ++_threads;
    _workers.emplace(id, std::thread([this, id] { work(id); }));
}

bool FrontDoor::stepAway()
{
    FrontDoor *door = workerOf;
    if (!door)
        return false;
    {
        std::lock_guard<std::mutex> lock(door->_mutex);
        --door->_busy;
        ++door->_away;
        if (!door->_stopping && door->_threads - door->_away < door->_options.workers
            && door->_threads < door->_options.workers + door->_options.mostStepAside)
            door->addWorker();
    }
    door->_ready.notify_all();
    return true;
}

void FrontDoor::stepBack()
{
    FrontDoor *door = workerOf;
    if (!door)
        return;
    {
        std::lock_guard<std::mutex> lock(door->_mutex);
        --door->_away;
        ++door->_busy;
    }
    // A worker taken on meanwhile may be one too many now.
    door->_ready.notify_all();
}

void FrontDoor::stop()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping)
            return;
        _stopping = true;
        for (auto &[id, c] : _serving)
            ::shutdown(c->fd, SHUT_RDWR);
    }
    _ready.notify_all();
    wakeLoop();
    if (_acceptor.joinable())
        _acceptor.join();
    // No worker is added once stopping.
    std::map<std::uint64_t, std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        workers.swap(_workers);
        _ended.clear();
    }
    for (auto &[id, t] : workers)
        t.join();
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto &c : _waiting)
        release(c);
    for (const auto &c : _queue)
        release(c);
    _waiting.clear();
    _queue.clear();
}

void FrontDoor::requestRead()
{
    if (servingNow)
        servingNow->readBy = 0;
}

void FrontDoor::answered()
{
    if (servingNow)
        servingNow->readBy = nowMs() + kAnswerAllowanceMs;
}

size_t FrontDoor::stillToCome(const Connection &c) const
{
    if (c.stream->buffered())
        return 0; // sent along with the last one
    const int fd = c.fd;
    if (_options.tls)
        return 0; // the request is inside TLS: its first bytes are all one can see
    static thread_local std::string buf;
    buf.resize(kPeekBytes);
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0)
        return 0; // closed or failed: the worker finds out and closes it
    const size_t got = size_t(n);
    if (got == buf.size())
        return 0;
    const std::string head(buf.data(), got);
    const size_t end = head.find("\r\n\r\n");
    if (end == std::string::npos)
        return kUnknown;
    std::string headers = head.substr(0, end + 2);
    std::transform(headers.begin(), headers.end(), headers.begin(),
        [](unsigned char ch) { return char(std::tolower(ch)); });
    // Such a client sends its body only once told to go on.
    if (headers.find("\r\nexpect:") != std::string::npos)
        return 0;
    const size_t whole = std::min(end + 4 + std::min(contentLength(headers), kBodyFirstBytes), kPeekBytes);
    return whole > got ? whole : 0;
}

void FrontDoor::accept(std::int64_t now)
{
    for (;;) {
        sockaddr_storage peer {};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(_listening, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->client = peerOf(peer);
        c->deadline = now + std::int64_t(_options.deadlineSec) * 1000;
        c->stream = std::make_unique<ConnectionStream>(fd, _options.deadlineSec, _options.writeSec);
        std::lock_guard<std::mutex> lock(_mutex);
        // Room is made by closing a connection that waits for its next
        // request, never one whose request is coming or being answered.
        const bool room = (_perClient[c->client] < _options.perClient || closeIdle(&c->client))
            && (_open < _options.most || closeIdle(nullptr));
        int &mine = _perClient[c->client];
        if (!room) {
            if (mine == 0)
                _perClient.erase(c->client);
            ::close(fd);
            c->stream.reset();
            continue;
        }
        ++mine;
        ++_open;
        c->id = _nextId++;
        _waiting.push_back(std::move(c));
    }
}

bool FrontDoor::closeIdle(const std::string *client)
{
    auto oldest = _waiting.end();
    for (auto it = _waiting.begin(); it != _waiting.end(); ++it) {
        const Connection &c = **it;
        if (c.idleSince == 0 || (client && c.client != *client) || c.stream->buffered())
            continue;
        // Its next request may have come since the loop last looked.
        char b;
        if (::recv(c.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            continue;
        if (oldest == _waiting.end() || c.idleSince < (*oldest)->idleSince)
            oldest = it;
    }
    if (oldest == _waiting.end())
        return false;
    release(*oldest);
    _waiting.erase(oldest);
    return true;
}

void FrontDoor::wakeLoop()
{
    if (_wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const auto n = ::write(_wake[1], &b, 1);
    }
}

void FrontDoor::release(const std::shared_ptr<Connection> &c)
{
    // With the lock held.
    c->released = true;
    c->stream.reset();
    ::close(c->fd);
    --_open;
    if (auto it = _perClient.find(c->client); it != _perClient.end() && --it->second <= 0)
        _perClient.erase(it);
}

void FrontDoor::acceptLoop()
{
    // The listening socket is left blocking by the library; accept4 here
    // must not block once the queue is empty.
    ::fcntl(_listening, F_SETFL, ::fcntl(_listening, F_GETFL) | O_NONBLOCK);
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Connection>> polled;
    for (;;) {
        // Workers that left as surplus are joined here, off the workers' way.
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (std::uint64_t id : _ended) {
                ended.push_back(std::move(_workers[id]));
                _workers.erase(id);
            }
            _ended.clear();
        }
        for (std::thread &t : ended)
            t.join();
        const std::int64_t now = nowMs();
        std::int64_t wakeAt = now + 250;
        fds.clear();
        polled.clear();
        fds.push_back({ _wake[0], POLLIN, 0 });
        fds.push_back({ _listening, POLLIN, 0 });
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping)
                return;
            // Past the deadline: dropped, waiting or half read by a worker.
            for (auto it = _waiting.begin(); it != _waiting.end();) {
                const auto &c = *it;
                // An idle one whose next request came just now has it read.
                char b;
                if (c->deadline <= now && c->idleSince != 0
                    && ::recv(c->fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
                    c->idleSince = 0;
                    c->deadline = now + std::int64_t(_options.deadlineSec) * 1000;
                }
                if (c->deadline <= now) {
                    release(c);
                    it = _waiting.erase(it);
                    continue;
                }
                wakeAt = std::min(wakeAt, c->deadline);
                if (c->recheckAt == 0) {
                    fds.push_back({ c->fd, POLLIN, 0 });
                    polled.push_back(c);
                } else {
                    wakeAt = std::min(wakeAt, c->recheckAt);
                }
                ++it;
            }
            for (auto &[id, c] : _serving) {
                const std::int64_t by = c->readBy;
                if (by != 0 && by <= now && !c->cut) {
                    c->cut = true;
                    ::shutdown(c->fd, SHUT_RDWR);
                }
            }
        }
        const int n = ::poll(fds.data(), nfds_t(fds.size()), int(std::max<std::int64_t>(0, wakeAt - now)));
        if (n < 0 && errno != EINTR) {
            ServerLog::warn(
                QStringLiteral("connection loop: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        const std::int64_t after = nowMs();
        if (fds[1].revents & POLLIN)
            accept(after);
        std::vector<std::shared_ptr<Connection>> toCheck;
        for (size_t i = 0; i < polled.size(); ++i)
            if (fds[i + 2].revents != 0)
                toCheck.push_back(polled[i]);
        if (fds[0].revents & POLLIN) {
            char b[16];
            while (::read(_wake[0], b, sizeof b) > 0) { }
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            for (const auto &c : _waiting)
                if (c->recheckAt != 0 && c->recheckAt <= after)
                    toCheck.push_back(c);
        }
        int handed = 0;
        for (const auto &c : toCheck) {
            if (c->released)
                continue; // closed above to make room
            const size_t toCome = stillToCome(*c);
            // Its headers are in: it is polled again once the socket holds
            // the bytes it waits for, not looked at every few milliseconds.
            const size_t lowWater = toCome == kUnknown ? 1 : std::max<size_t>(toCome, 1);
            if (lowWater != c->lowWater) {
                const int bytes = int(lowWater);
                ::setsockopt(c->fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
                c->lowWater = lowWater;
            }
            std::lock_guard<std::mutex> lock(_mutex);
            if (toCome != 0) {
                // Its next request has begun: it has the time of a new one.
                if (c->idleSince != 0) {
                    c->idleSince = 0;
                    c->deadline = after + std::int64_t(_options.deadlineSec) * 1000;
                }
                c->recheckAt = toCome == kUnknown ? after + kRecheckMs : 0;
                continue;
            }
            _waiting.erase(std::remove(_waiting.begin(), _waiting.end(), c), _waiting.end());
            c->recheckAt = 0;
            _queue.push_back(c);
            ++handed;
        }
        // One worker each: waking them all for every request costs more
        // than the request.
        for (int i = 0; i < handed; ++i)
            _ready.notify_one();
    }
}

bool FrontDoor::serveOne(Connection &c)
{
    static const auto process = RequestServer::process();
    if (_options.tls && !c.stream->handshaken()) {
        if (!c.stream->handshake(static_cast<httplib::SSLServer &>(_http).ssl_context()))
            return false;
        // Its request follows: it waits for it without a worker.
        if (!c.stream->buffered())
            return true;
    }
    const bool last = ++c.served >= _options.keepAliveMost;
    bool closing = false;
    SSL *ssl = c.stream->ssl();
    const bool ok = (_http.*process)(*c.stream, last, closing, [ssl](httplib::Request &req) {
        if (ssl)
            req.ssl = ssl;
    });
    if (ok && (last || closing))
        c.stream->closeTls();
    return ok && !last && !closing;
}

void FrontDoor::work(std::uint64_t self)
{
    workerOf = this;
    // A peer gone while its answer is written fails the write, not the
    // process (TLS writes through the socket without MSG_NOSIGNAL).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        std::shared_ptr<Connection> c;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // At most `workers` serve at once beside those stepped away, so
            // the database sees no more connections at work than before.
            _ready.wait(lock,
                [this] { return _stopping || surplus() || (!_queue.empty() && _busy < _options.workers); });
            if (_stopping)
                return;
            if (surplus()) {
                // Its thread (and its database connection) ends here; what
                // it was woken for goes to another.
                --_threads;
                _ended.push_back(self);
                lock.unlock();
                _ready.notify_one();
                return;
            }
            ++_busy;
            c = std::move(_queue.front());
            _queue.pop_front();
            // Its request has arrived: reading it gets a deadline of its own.
            c->readBy = nowMs() + std::int64_t(_options.deadlineSec) * 1000;
            _serving.emplace(c->id, c);
        }
        servingNow = c.get();
        const bool keep = serveOne(*c);
        servingNow = nullptr;
        bool queued = false;
        bool waits = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_busy;
            _serving.erase(c->id);
            if (!keep || c->cut || _stopping) {
                release(c);
            } else {
                // Between requests it holds no worker, only its socket.
                const std::int64_t now = nowMs();
                c->readBy = 0;
                c->recheckAt = 0;
                if (c->served > 0) {
                    c->idleSince = now;
                    c->deadline = now + std::int64_t(_options.keepAliveSec) * 1000;
                }
                if (c->stream->buffered()) {
                    c->idleSince = 0;
                    c->deadline = now + std::int64_t(_options.deadlineSec) * 1000;
                    _queue.push_back(c);
                    queued = true;
                } else {
                    _waiting.push_back(c);
                    waits = true;
                }
            }
        }
        _ready.notify_one();
        if (queued)
            _ready.notify_one();
        if (waits)
            wakeLoop(); // to be polled for its next request
    }
}
