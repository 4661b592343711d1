#pragma once

#include "database/asset_dao.h"
#include "database/grace_period_disable_dao.h"

#include <QString>

#include <vector>

// What the grace-period list page shows and changes, without the page: the
// loaded cards, settings mode, the page's switch value and the shown flags,
// which stay in memory until saved.
class GracePeriodListState {
public:
    void setList(std::vector<GracePeriodItem> list);
    bool loaded() const { return _loaded; }
    const std::vector<GracePeriodItem> &list() const { return _list; }

    bool settingsMode() const { return _settings; }
    void enterSettings() { _settings = true; }
    void leaveSettings() { _settings = false; }
    bool switchValue() const { return _switch; }
    void setSwitchValue(bool on) { _switch = on; }

    // The entries with a row: every card in settings mode, else the shown ones.
    std::vector<int> rows() const;
    // A check box (or a tap on the row) in settings mode while the switch is
    // on; ignored otherwise. False when nothing changed.
    bool toggleShown(int entry);
    // Disabled and unchecked while the switch is off.
    bool checkEnabled() const { return _settings && _switch; }
    bool checked(int entry) const;

    // The rows of "grace_period_disable" after a save: one per card left out.
    std::vector<GracePeriodDisable> disableRows() const;
    // "45 days/51 days".
    static QString daysText(const GracePeriodItem &item);

private:
    std::vector<GracePeriodItem> _list;
    bool _loaded = false;
    bool _settings = false;
    bool _switch = true;
};
