/*
 * Holds the card list in memory and derives the visible rows, check marks and disable rows from
 * each card's remindOn flag. The entries that rows() returns are indexes into _list, and
 * toggleShown() and checked() expect those, not positions on screen.
 */
#include "asset/credit/grace_period_list_state.h"

#include "generated/l10n/s.h"

void GracePeriodListState::setList(std::vector<GracePeriodItem> list)
{
    _list = std::move(list);
    _loaded = true;
}

std::vector<int> GracePeriodListState::rows() const
{
    std::vector<int> out;
    // With three cards and the second one off, this gives 0 and 2 outside settings mode.
    for (int i = 0; i < int(_list.size()); ++i)
        if (_settings || _list[i].remindOn)
            out.push_back(i);
    return out;
}

bool GracePeriodListState::toggleShown(int entry)
{
    if (!checkEnabled() || entry < 0 || entry >= int(_list.size()))
        return false;
    _list[entry].remindOn = !_list[entry].remindOn;
    return true;
}

bool GracePeriodListState::checked(int entry) const
{
    // The switch only masks the flags, so turning it on again brings the earlier check marks back.
    return _switch && entry >= 0 && entry < int(_list.size()) && _list[entry].remindOn;
}

std::vector<GracePeriodDisable> GracePeriodListState::disableRows() const
{
    std::vector<GracePeriodDisable> out;
    for (const GracePeriodItem &item : _list) {
        if (item.remindOn)
            continue;
        GracePeriodDisable row;
        row.id = item.asset.assetId;
        out.push_back(row);
    }
    return out;
}

QString GracePeriodListState::daysText(const GracePeriodItem &item)
{
    const QString unit = S::common_money_space() + S::register_day_suffix();
    return QString::number(item.currentGracePeriod) + unit + QLatin1Char('/')
        + QString::number(item.maxGracePeriod) + unit;
}
