/*
 * Forwards each free shorthand to a replaceable std::function held in a function-local static, so
 * the hooks exist from first use. The services set can be replaced whole by reset, while the two
 * session hooks live in a separate static that reset does not touch. Services go through wired,
 * which refuses an empty hook; the session shorthands fall back to a default instead.
 */
#include "common/records/record_services.h"

#include "common/deploy/package.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace {

RecordServices fresh()
{
    RecordServices s;
    // A bound of 0 has no valid result in [0, bound), so it is answered with 0 without asking the
    // generator.
    s.random = [](quint32 bound) { return bound == 0 ? 0u : QRandomGenerator::global()->bounded(bound); };
    return s;
}

template<typename F> const F &wired(const F &hook, const char *name)
{
    // Checked before the call because an empty std::function would throw std::bad_function_call,
    // which does not say which hook is absent.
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
    instance() = fresh();
}

QString recordText(const QString &key)
{
    return wired(RecordServices::instance().text, "text")(key);
}

namespace {
struct SessionHooks {
    std::function<QString()> baseCurrency;
    std::function<QString()> loginUserId;
};

SessionHooks &sessionHooks()
{
    static SessionHooks hooks;
    return hooks;
}
} // namespace

void wireRecordSession(std::function<QString()> baseCurrency, std::function<QString()> loginUserId)
{
    sessionHooks() = SessionHooks { std::move(baseCurrency), std::move(loginUserId) };
}

QString recordBaseCurrency()
{
    const auto &hook = sessionHooks().baseCurrency;
    return hook ? hook() : QString::fromLatin1(Package::kDefaultCurrency);
}

QString recordLoginUserId()
{
    const auto &hook = sessionHooks().loginUserId;
    return hook ? hook() : QString();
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
