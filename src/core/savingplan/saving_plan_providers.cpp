/*
 * Hands out reload counters that live as long as the process, created on first request. The detail
 * and deposit counters sit in separate maps, so one plan id has two independent counters.
 */
#include "core/savingplan/saving_plan_providers.h"

#include <map>
#include <memory>

namespace {
CounterProvider &ofFamily(std::map<QString, std::unique_ptr<CounterProvider>> &family, const QString &id)
{
    // A reference to the map's own slot, so the counter made below is kept and later calls with
    // this id return the same one.
    std::unique_ptr<CounterProvider> &p = family[id];
    if (!p)
        p = std::make_unique<CounterProvider>();
    return *p;
}
} // namespace

CounterProvider &refreshSavingHomeProvider()
{
    static CounterProvider provider;
    return provider;
}

CounterProvider &refreshSavingDetailProvider(const QString &planId)
{
    static std::map<QString, std::unique_ptr<CounterProvider>> family;
    return ofFamily(family, planId);
}

CounterProvider &savingDepositProvider(const QString &planId)
{
    static std::map<QString, std::unique_ptr<CounterProvider>> family;
    return ofFamily(family, planId);
}
