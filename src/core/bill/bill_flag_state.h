#pragma once

#include <QString>

#include <functional>
#include <optional>

// The working state of the bill mark dialog: the marks being chosen and the
// feature switch as shown. Marks change only while the switch is on; turning
// it off waits for the user's confirmation.
class BillFlagState {
public:
    enum Bit { NotCount = 1, NotBudget = 2 };

    explicit BillFlagState(int flag, std::optional<int> billType = std::nullopt);

    int flag() const { return _flag; }
    bool featureOn() const { return _featureOn; }
    bool isSet(int bit) const { return (_flag & bit) == bit; }
    // The not-in-budget row is left out for income bills.
    bool showsBudgetRow() const;

    // A tap on a mark row; false (nothing changes) while the switch is off.
    bool toggle(int bit);
    // The header switch: inverts it; true when it is now off and the
    // confirmation must be asked.
    bool flipSwitch();
    // The confirmation was cancelled: the switch goes back on.
    void cancelSwitchOff() { _featureOn = true; }
    // What the confirm callback receives: the marks while on, else 0.
    int resultFlag() const { return _featureOn ? _flag : 0; }

    // Stores the switch off for the user and tells the server, not awaited.
    static void storeSwitchOff();

private:
    int _flag;
    std::optional<int> _billType;
    bool _featureOn = true;
};

// The list of flagged bills of a statistics view: which marks it lists and
// its title, from the two totals it was opened with.
struct BillFlagListMode {
    enum Mode { NotCountMode = 1, NotBudgetMode = 2 };

    // `initialPage` 0 not counted, 1 not in budget.
    static int initialMode(double notBudgetTotal, double notCountTotal, int initialPage);
    // Both totals non-zero: a segmented control chooses the mode, no title.
    static bool showsSegments(double notBudgetTotal, double notCountTotal);
    static QString title(double notBudgetTotal, double notCountTotal, const QString &givenTitle);
};
