/*
 * Loads the icon library and arranges it into groups or a search result for display. initData(),
 * refreshData() and search() each take a new ticket from _generation, wait for the presenter and
 * call show() only if no later load has taken another. show() replaces the arranged lists, keeps
 * the chosen group index valid and emits changed(). Each load also tests a QPointer after its
 * wait, as the loader may be deleted meanwhile.
 */
#include "core/iconlist/icon_list_loader.h"

#include "core/functions.h"

#include <QPointer>

IconListLoader::IconListLoader(std::optional<QString> icon, QObject *parent)
    : QObject(parent)
    , _lastTappedIcon(std::move(icon))
{
}

IconListLoader::Arranged IconListLoader::arrange(const QList<CategoryIcon> &list, const QString &searchText)
{
    Arranged out;
    if (!searchText.isEmpty()) {
        out.searchResult = list;
        return out;
    }
    std::optional<CategoryIconGroup> open;
    // A group stays open until the next header closes it: A, a1, a2, B, b1 gives A with two icons
    // and B with one. A header directly followed by another gives a group without icons.
    for (const CategoryIcon &entry : list) {
        if (!entry.groupName.value_or(QString()).isEmpty()) {
            if (open)
                out.groups.append(std::move(*open));
            open = CategoryIconGroup { entry, {} };
        } else if (open) {
            open->icons.append(entry);
        }
    }
    // The last group has no header after it to close it.
    if (open)
        out.groups.append(std::move(*open));
    return out;
}

void IconListLoader::show(const QList<CategoryIcon> &list, const QString &searchText)
{
    _shown = arrange(list, searchText);
    // With index 3 and only 2 groups left, the first is chosen. A search result has no groups, so
    // showing one also resets the index to 0.
    if (_groupIndex >= _shown.groups.size())
        _groupIndex = 0;
    emit changed();
}

QCoro::Task<> IconListLoader::initData()
{
    QPointer self = this;
    const quint64 ticket = ++_generation;
    ++_pending;
    auto local = co_await _presenter.getAll();
    if (!self)
        co_return;
    // Lowered before the ticket is compared, so that overtaken and failed loads also leave the
    // count balanced.
    --_pending;
    const bool empty = !local.ok() || local.value().isEmpty();
    if (local.ok() && ticket == _generation)
        show(local.value(), QString());
    if (empty || isExpired(CategoryIconPresenter::kRefreshKey, CategoryIconPresenter::kRefreshLimitMs))
        co_await refreshData();
}

QCoro::Task<> IconListLoader::refreshData()
{
    QPointer self = this;
    const quint64 ticket = ++_generation;
    ++_pending;
    auto remote = co_await _presenter.refresh();
    if (!self)
        co_return;
    --_pending;
    if (!remote.ok())
        co_return;
    // Recorded even when a later load has overtaken this one, because the refresh itself
    // succeeded.
    recordExpire(CategoryIconPresenter::kRefreshKey);
    if (ticket == _generation)
        show(remote.value(), QString());
}

QCoro::Task<> IconListLoader::search(QString keyword)
{
    QPointer self = this;
    const quint64 ticket = ++_generation;
    ++_pending;
    // Built before the co_await: GCC 12 destroys a temporary made inside one twice.
    std::optional<QString> filter;
    if (!keyword.isEmpty())
        filter = keyword;
    auto found = co_await _presenter.getAll(std::move(filter));
    if (!self)
        co_return;
    --_pending;
    // An empty keyword passes no filter and shows the full list in groups again.
    if (found.ok() && ticket == _generation)
        show(found.value(), keyword);
}

QList<CategoryIcon> IconListLoader::gridIcons() const
{
    if (!_shown.groups.isEmpty())
        return _shown.groups[_groupIndex].icons;
    return _shown.searchResult;
}

void IconListLoader::setGroupIndex(int index)
{
    if (index < 0 || index >= _shown.groups.size() || index == _groupIndex)
        return;
    _groupIndex = index;
    emit changed();
}

bool IconListLoader::acceptTap(const QString &address)
{
    if (_lastTappedIcon && *_lastTappedIcon == address)
        return false;
    _lastTappedIcon = address;
    return true;
}
