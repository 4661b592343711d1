#include "core/feedback/feedback_lists.h"

#include "generated/l10n/s.h"

#include "core/async/fire_and_forget.h"
#include "services/fabletrove/fabletrove_client.h"

#include <QPointer>

FeedbackProviders &FeedbackProviders::instance()
{
    static FeedbackProviders p;
    return p;
}

FeedbackLists::FeedbackLists(QObject *parent)
    : QObject(parent)
{
}

void FeedbackLists::setTab(int tab)
{
    if (tab == _tab)
        return;
    _tab = tab;
    emit changed();
    if (_items[tab].empty() || _stale[tab])
        fireAndForget(load(true), "feedback list");
}

QCoro::Task<> FeedbackLists::search(QString keyword)
{
    _keyword = keyword.trimmed();
    auto loading = load(true);
    co_await std::move(loading);
}

QCoro::Task<> FeedbackLists::load(bool refresh)
{
    // A next page waits for the load under way; a refresh (a new search, a
    // tab's first load) replaces it, and the older reply is dropped.
    if (_loading && !refresh)
        co_return;
    const quint64 request = ++_request;
    _loading = true;
    emit changed();
    QPointer<FeedbackLists> self(this);
    const Slot slot = _tab == 0 ? Public : Own;
    const int page = refresh ? 0 : _lastPage[slot] + 1;
    const QString keyword = _keyword;
    auto &client = FableTroveClient::instance();
    // Named before awaiting: GCC 12 destroys temporaries of an awaited
    // expression twice.
    const std::optional<QString> word = keyword.isEmpty() ? std::nullopt : std::optional<QString>(keyword);
    auto call
        = fableTroveOutcome(slot == Public ? client.getFeedbacks(word, page) : client.getMyFeedbacks(page));
    auto outcome = co_await std::move(call);
    if (!self || request != _request)
        co_return;
    _loading = false;
    if (!outcome.value) {
        _failure[slot] = S::feedback_load_failed(outcome.failure);
        emit changed();
        emit failed(*_failure[slot]);
        co_return;
    }
    _failure[slot].reset();
    std::vector<Feedback> &received = *outcome.value;
    if (refresh) {
        _items[slot].clear();
        _stale[slot] = false;
    }
    const bool more = int(received.size()) > kPageSize - 1;
    for (Feedback &f : received)
        _items[slot].push_back(std::move(f));
    _lastPage[slot] = page;
    _hasMore[slot] = more;
    _loadedOnce[slot] = true;
    emit changed();
}

void FeedbackLists::insertSubmitted(const Feedback &f)
{
    _items[Own].insert(_items[Own].begin(), f);
    // The public list is the service's to say: one that publishes at once
    // lists the new item there, one that reviews first does not. It is asked
    // again now when shown, else when its tab is chosen.
    _stale[Public] = true;
    // An own list never loaded holds only the new item: its tab loads the rest.
    if (!_loadedOnce[Own])
        _stale[Own] = true;
    emit changed();
    if (_tab == Public)
        fireAndForget(load(true), "feedback list");
}

void FeedbackLists::replaceChanged(const Feedback &f)
{
    bool any = false;
    for (auto &list : _items)
        for (Feedback &item : list)
            if (item.id == f.id) {
                item = f;
                any = true;
                break;
            }
    if (any)
        emit changed();
}
