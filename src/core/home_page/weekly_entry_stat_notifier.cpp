/*
 * Holds the weekly card's current params and the data loaded for them, and tells listeners when
 * either changes. Every change of params, from a new period, a choice or a bill event, passes
 * through setParams(), which stores them, emits paramsChanged() and calls load(). load() clears
 * the old data at once and starts a coroutine whose result is accepted only while its sequence
 * number is still the latest. Bill events are first offered to the loaded data, which decides
 * whether a reload follows.
 */
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/network/request_origin.h"

#include "bean/book_config.h"
#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_time_provider.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"

#include <QPointer>

#include <exception>

namespace weekly_notifier_detail {
const QString kConfigKey = QStringLiteral("weeklyentry");

WeeklyEntryStatNotifier *g_instance = nullptr;
} // namespace weekly_notifier_detail

WeeklyEntryStatNotifier &WeeklyEntryStatNotifier::instance()
{
    if (!weekly_notifier_detail::g_instance)
        weekly_notifier_detail::g_instance = new WeeklyEntryStatNotifier();
    return *weekly_notifier_detail::g_instance;
}

void WeeklyEntryStatNotifier::resetForTest()
{
    delete weekly_notifier_detail::g_instance;
    weekly_notifier_detail::g_instance = nullptr;
}

WeeklyEntryStatNotifier::WeeklyEntryStatNotifier()
{
    // The first params are not made here but on the first params() call. With `this` as context,
    // Qt drops the connection when the object is deleted.
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this,
        [this](const DateFilter &period) { setParams(paramsFor(period)); });
}

WeeklyEntryStatParams WeeklyEntryStatNotifier::paramsFor(const DateFilter &period)
{
    const Book &book = BookManager::instance().currentBook();
    const auto range = BookConfig::getTimeRangeByDateFilter(period, book.config);
    const qint64 now = nowSeconds();
    // Both ends of the period count as inside it, so the card still shows in the period's last
    // second.
    if (now < range[0] || now > range[1])
        return { WeeklyEntryHelper::kHidden, 0 };
    int code = WeeklyEntryHelper::showWeeklyEntry(book.bookId);
    // Besides returning the params this writes: a code in the user configuration overrides the
    // book's and is saved as the book's own.
    if (const auto fromUser = UserApiConfigs::getInt(weekly_notifier_detail::kConfigKey)) {
        code = int(*fromUser);
        WeeklyEntryHelper::setWeeklyEntry(book.bookId, code);
    }
    return { code, 0 };
}

WeeklyEntryStatParams WeeklyEntryStatNotifier::params()
{
    // The first call emits both signals and starts a load before it returns.
    if (!_params)
        setParams(paramsFor(homeTimeProvider().value()));
    return *_params;
}

void WeeklyEntryStatNotifier::refresh()
{
    const WeeklyEntryStatParams p = params();
    // The raised counter makes the params differ from the last ones though the code is the same: {
    // 12, 0 } becomes { 12, 1 }.
    setParams({ p.code, p.counter + 1 });
}

void WeeklyEntryStatNotifier::refreshType(int code)
{
    const WeeklyEntryStatParams p = params();
    if (p.code == code)
        return;
    setParams({ code, p.counter });
}

void WeeklyEntryStatNotifier::choose(int code)
{
    WeeklyEntryHelper::setWeeklyEntry(BookManager::instance().getCurrentBookId(), code);
    // The user configuration would win again at the next period change and
    // undo the choice: it follows the choice.
    if (UserApiConfigs::getInt(weekly_notifier_detail::kConfigKey)) {
        Json configs = Json::object();
        configs[weekly_notifier_detail::kConfigKey.toStdString()] = code;
        UserApiConfigs::saveConfigsNow(configs);
        UserSwitches::sendConfigs(configs);
    }
    refreshType(code);
}

void WeeklyEntryStatNotifier::setParams(WeeklyEntryStatParams p)
{
    // Stored before the signal, so that a slot reading params() gets the new value. Equal params
    // are not filtered out here and load again.
    _params = p;
    emit paramsChanged();
    load();
}

void WeeklyEntryStatNotifier::load()
{
    // Raised for a hidden card too, so a load still in flight cannot bring its data back. If load
    // 4 is waiting when load 5 begins, 4 finds _seq at 5 and leaves without a trace.
    const int seq = ++_seq;
    const int code = _params->code;
    _data.reset();
    _error.clear();
    _loading = code != WeeklyEntryHelper::kHidden;
    emit dataChanged();
    if (!_loading)
        return;
    QPointer<WeeklyEntryStatNotifier> self = this;
    // Captures nothing and takes all it needs as parameters: the lambda object is gone once load()
    // returns, while parameters are copied into the coroutine frame and last across the co_await.
    auto run = [](QPointer<WeeklyEntryStatNotifier> self, int seq, int code, qint64 bookId) -> QCoro::Task<> {
        std::shared_ptr<WeeklyEntryData> data;
        QString error;
        try {
            data = co_await WeeklyEntryHelper::loadData(code, bookId);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // Newer params started another load: this one shows nothing.
        if (!self || seq != self->_seq)
            co_return;
        self->_loading = false;
        self->_data = data;
        self->_error = error;
        emit self->dataChanged();
    };
    fireAndForget(run(self, seq, code, BookManager::instance().getCurrentBookId()), "weekly load");
}

void WeeklyEntryStatNotifier::onBillAdded(const Bill &bill)
{
    // refresh() replaces the loaded object as a whole, so a change that update() or remove() made
    // in place serves only to answer whether a reload is due.
    if (_data && _data->add(bill))
        refresh();
}

void WeeklyEntryStatNotifier::onBillEdited(const Bill &bill)
{
    if (_data && _data->update(bill))
        refresh();
}

void WeeklyEntryStatNotifier::onBillDeleted(const Bill &bill)
{
    if (_data && _data->remove(bill))
        refresh();
}
