#pragma once

#include "support/api_fixture.h"

#include <functional>

// One operation and the form fields it must put on the wire, in order
// ("fr" left out: it is the request layer's, checked elsewhere).
struct WireCase {
    const char *name;
    std::function<void()> call;
    QByteArray path;
    QList<QPair<QString, QString>> fields;
};

inline void expectWire(const StandInServer &server, const WireCase &c)
{
    const auto log = server.requestsTo("/" + c.path);
    ASSERT_FALSE(log.isEmpty()) << c.name << ": nothing sent to " << c.path.constData();
    QList<QPair<QString, QString>> sent = log.last().formFields();
    if (!sent.isEmpty() && sent.last().first == QLatin1String("fr"))
        sent.removeLast();
    EXPECT_EQ(sent, c.fields) << c.name;
}

// Runs the operation under the fixture's event loop.
template<typename T> void run(QCoro::Task<T> task)
{
    awaitTask(std::move(task));
}

using F = QPair<QString, QString>;
