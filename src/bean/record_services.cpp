/*
 * Keeps one process-wide set of replaceable hooks and offers free functions that fetch a hook,
 * check it and call it. The base currency and the signed-in user's id are read from SessionContext
 * instead.
 */
#include "bean/record_services.h"

#include "core/session/session_context.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace {

RecordServices fresh()
{
    RecordServices s;
    // With a bound of 0 no number is in range, so 0 is returned without asking the generator.
    s.random = [](quint32 bound) { return bound == 0 ? 0u : QRandomGenerator::global()->bounded(bound); };
    return s;
}

// Returns the hook by reference, so it must not be replaced or reset while it is running.
template<typename F> const F &wired(const F &hook, const char *name)
{
    if (!hook)
        throw std::logic_error(std::string("record service not wired: ") + name);
    return hook;
}

} // namespace

RecordServices &RecordServices::instance()
{
    static RecordServices services = fresh();
    return services;
}

void RecordServices::reset()
{
    // Assigns into the same object, so references from instance() stay valid.
    instance() = fresh();
}

QString recordText(const QString &key)
{
    return wired(RecordServices::instance().text, "text")(key);
}

QString recordBaseCurrency()
{
    return SessionContext::instance().baseCurrency();
}

QString recordLoginUserId()
{
    return SessionContext::instance().loginUserId();
}

qint64 recordGenerateId()
{
    return wired(RecordServices::instance().generateId, "generateId")();
}

QString recordRegionMark()
{
    return wired(RecordServices::instance().regionMark, "regionMark")();
}

std::optional<QString> recordDeviceId()
{
    return wired(RecordServices::instance().deviceId, "deviceId")();
}

std::optional<qint64> recordUserInt(const QString &key)
{
    return wired(RecordServices::instance().userInt, "userInt")(key);
}

quint32 recordRandom(quint32 bound)
{
    return wired(RecordServices::instance().random, "random")(bound);
}
