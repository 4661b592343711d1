#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// Accepts the server's connections in place of cpp-httplib's own loop,
// whose pool gives each connection a worker from its first byte on and
// keeps it through the connection's idle time between requests: 80 clients
// trickling header bytes, 1,000 that never send, or 64 devices keeping
// their connections between requests left no worker for anyone else. Here
// a connection waits, without a worker, until its request has arrived (for
// TLS: until it has sent anything); a worker answers that one request and
// the connection waits again; each client address holds a bounded number
// of connections, idle ones closed first to make room; and a request whose
// headers and body are not in within the deadline is cut off, wherever it
// is waiting.
class FrontDoor {
public:
    struct Options {
        int workers = 64;
        // Threads beyond `workers` for requests that stepped away.
        int mostStepAside = 512;
        int perClient = 32;
        int deadlineSec = 20;
        // A connection kept alive after an answer waits this long for its
        // next request, then closes; it serves this many requests at most.
        int keepAliveSec = 5;
        int keepAliveMost = 100;
        int writeSec = 30;
        // Connections open at once over all clients; more are closed at once.
        int most = 4096;
        bool tls = false;
    };
    // `listening` is the socket `http` was bound to; with `tls`, `http` is an
    // SSLServer.
    FrontDoor(httplib::Server &http, int listening, Options options);
    ~FrontDoor();
    FrontDoor(const FrontDoor &) = delete;
    FrontDoor &operator=(const FrontDoor &) = delete;

    void start();
    // Closes the listening socket and every connection, and joins.
    void stop();

    // Called by handlers on the worker's thread: the request is read whole,
    // its deadline no longer applies while it is answered.
    static void requestRead();
    // Called once an answer is made: the next request on the same
    // connection has its own deadline, after time to send this answer.
    static void answered();
    // Called by a handler about to wait a while for something that is not
    // another request (a password check's turn): another thread takes its
    // place meanwhile, so waiting requests never leave none for the rest.
    // False when the calling thread is none of a door's workers.
    static bool stepAway();
    // Its wait is over: the thread counts as a worker again.
    static void stepBack();

    struct Connection;

private:
    void acceptLoop();
    void work(std::uint64_t self);
    // With the lock held: one worker more, while some step away.
    void addWorker();
    // With the lock held: more workers than needed wait for requests.
    bool surplus() const { return _threads - _away > _options.workers; }
    void accept(std::int64_t now);
    // How many bytes the socket must hold before the connection gets a
    // worker: 0 when what has arrived is enough, kUnknown while the headers
    // are not all in.
    static constexpr size_t kUnknown = size_t(-1);
    size_t stillToCome(const Connection &c) const;
    // Answers the connection's next request (after the TLS handshake, when
    // none was made yet): whether it stays open for another.
    bool serveOne(Connection &c);
    // With the lock held: closes the connection that has waited longest for
    // its next request (of `client` when given); false when none is idle.
    bool closeIdle(const std::string *client);
    void release(const std::shared_ptr<Connection> &c);
    void wakeLoop();

    httplib::Server &_http;
    const int _listening;
    const Options _options;
    int _wake[2] = { -1, -1 };

    std::mutex _mutex;
    std::condition_variable _ready;
    bool _stopping = false;
    std::vector<std::shared_ptr<Connection>> _waiting; // for their request, no worker held
    std::deque<std::shared_ptr<Connection>> _queue; // arrived, for the next free worker
    std::map<std::uint64_t, std::shared_ptr<Connection>> _serving;
    std::map<std::string, int> _perClient;
    int _open = 0;
    std::uint64_t _nextId = 1;

    int _threads = 0; // workers running
    int _away = 0; // of them, stepped away
    int _busy = 0; // serving a connection, not stepped away
    std::uint64_t _nextWorker = 0;
    std::vector<std::uint64_t> _ended; // workers that left as surplus, to join

    std::thread _acceptor;
    std::map<std::uint64_t, std::thread> _workers;
};
