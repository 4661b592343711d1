/*
 * Holds the state behind the home's budget card and loads its data. The enable provider settles
 * which settings apply, and the loader reads them, the home's period and the current book, then
 * publishes to the data provider, first from the database and then from the server if needed. Each
 * provider is a single shared instance that announces changes by signal.
 */
#include "core/home_page/home_budget_providers.h"

#include "book/book_manager.h"
#include "core/budget/home_budget_loader.h"
#include "core/home_page/home_time_provider.h"
#include "core/session/session_context.h"

HomeBudgetTempSettingProvider &HomeBudgetTempSettingProvider::instance()
{
    static HomeBudgetTempSettingProvider p;
    return p;
}

void HomeBudgetTempSettingProvider::set(std::optional<BudgetEntrySettings> value)
{
    _value = value;
    emit changed();
}

HomeBudgetEnableProvider &HomeBudgetEnableProvider::instance()
{
    static HomeBudgetEnableProvider p;
    return p;
}

HomeBudgetEnableProvider::HomeBudgetEnableProvider()
{
    // A temporary setting takes part in value(), so its changes are passed on as this provider's
    // own.
    connect(&homeBudgetTempSettingProvider(), &HomeBudgetTempSettingProvider::changed, this,
        &HomeBudgetEnableProvider::changed);
    connect(&BookManager::instance(), &BookManager::currentBookChanged, this, [this] {
        // The override belongs to the book being left. It must go before the signal, or listeners
        // would still read it for the new book.
        _set.reset();
        emit changed();
    });
}

// The temporary setting wins, then the value given to set(), then the current book's entry.
BudgetEntrySettings HomeBudgetEnableProvider::value() const
{
    if (const auto &temp = homeBudgetTempSettingProvider().value())
        return *temp;
    if (_set)
        return *_set;
    return enableBudgetEntry(BookManager::instance().getCurrentBookId());
}

void HomeBudgetEnableProvider::set(BudgetEntrySettings value)
{
    _set = value;
    emit changed();
}

void HomeBudgetEnableProvider::resetForTest()
{
    _set.reset();
    homeBudgetTempSettingProvider().set(std::nullopt);
    homeBudgetDataProvider().set(std::nullopt);
}

HomeBudgetDataProvider &HomeBudgetDataProvider::instance()
{
    static HomeBudgetDataProvider p;
    return p;
}

void HomeBudgetDataProvider::set(std::optional<BudgetSetV2> value)
{
    _value = std::move(value);
    emit changed();
}

HomeBudgetCardLoader &HomeBudgetCardLoader::instance()
{
    static HomeBudgetCardLoader l;
    return l;
}

QCoro::Task<> HomeBudgetCardLoader::loadData()
{
    // Counted even when the card is hidden, so a load still waiting cannot bring the old figures
    // back.
    const int seq = ++_seq;
    const BudgetEntrySettings settings = homeBudgetEnableProvider().value();
    if (!settings.isVisible()) {
        homeBudgetDataProvider().set(std::nullopt);
        co_return;
    }
    const DateFilter period = homeTimeProvider().value();
    const Book book = BookManager::instance().currentBook();
    const QString userId = SessionContext::instance().loginUserId();
    // Checked after each wait: a newer load or a switch of book makes this one stale, and it ends
    // without publishing.
    const auto current = [this, seq, &book] {
        return seq == _seq && BookManager::instance().getCurrentBookId() == book.bookId;
    };
    HomeBudgetLoader loader;
    const std::optional<int> type = settings.type;
    const BudgetSetV2 local = co_await loader.loadFromDB(userId, book, period, type);
    if (!current())
        co_return;
    homeBudgetDataProvider().set(local);
    if (!SessionContext::instance().signedIn() || !HomeBudgetLoader::isStale(period, book))
        co_return;
    const std::optional<BudgetSetV2> fetched = co_await loader.loadFromAPI(userId, book, period, type);
    // When the fetch brings nothing, the database figures stay on show.
    if (!current() || !fetched)
        co_return;
    homeBudgetDataProvider().set(*fetched);
}
