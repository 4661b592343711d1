#pragma once

#include "app/server_config.h"
#include "app/smtp_sender.h"
#include "http/operation.h"
#include "store/store.h"

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}
class DailyRunner;
class DataFolderLock;
class FrontDoor;

// What every operation may reach: the settings and the store.
class ServerContext {
public:
    explicit ServerContext(ServerConfig config)
        : config(std::move(config))
        , store(this->config.database)
    {
    }
    const ServerConfig config;
    Store store;
    // Base address clients use to reach this server ("https://host:port").
    QString publicUrl;
    // The port it listens on.
    quint16 port = 0;
    // Set when codes go out by SMTP; otherwise they go to the outbox.
    std::unique_ptr<MailQueue> mail;
};

// The server: HTTP on one port (TLS when configured), a thread pool of
// workers, each request checked (signature, token, size) and run as one
// operation in one transaction.
class DovaneServer {
public:
    explicit DovaneServer(ServerConfig config);
    ~DovaneServer();
    DovaneServer(const DovaneServer &) = delete;
    DovaneServer &operator=(const DovaneServer &) = delete;

    // Settings of the whole process that runs a server, made once before
    // any thread starts.
    static void setUpProcess();

    // Opens the store, binds and starts serving on a thread of its own.
    bool start(QString *error);
    void stop();

    quint16 port() const { return _port; }
    QString baseUrl() const; // how a client on this machine reaches it
    ServerContext &context() { return *_ctx; }
    const OperationTable &operations() const { return _table; }

    // The checks and the operation for one POST; public for the tests of
    // the checks themselves.
    Reply dispatch(const QString &module, const QString &action, const QByteArray &body,
        const QList<QPair<QByteArray, QByteArray>> &headers, const QString &clientAddress);

private:
    std::optional<Reply> refuseSignature(const QString &module, const QString &action,
        const QList<QPair<QByteArray, QByteArray>> &headers) const;

    bool startServing(QString *error);

    // Declared first, so let go only once the store has closed.
    std::unique_ptr<DataFolderLock> _folderLock;
    std::unique_ptr<ServerContext> _ctx;
    OperationTable _table;
    std::unique_ptr<httplib::Server> _http;
    std::unique_ptr<FrontDoor> _door;
    int _listening = -1;
    std::unique_ptr<DailyRunner> _daily; // the day's runs: at start, then daily
    class MemoryTrimmer;
    std::unique_ptr<MemoryTrimmer> _trimmer; // free memory back to the system after requests
    quint16 _port = 0;
};

// Form fields of an urlencoded body, decoded ('+' is a space), in order.
QList<QPair<QString, QString>> parseFormBody(const QByteArray &body);
