#pragma once

#include "bean/budget/budget_set_v2.h"
#include "core/budget/budget_entry_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

// The settings sheet's unsaved choice, shown at once by the cards.
class HomeBudgetTempSettingProvider : public QObject {
    Q_OBJECT
public:
    static HomeBudgetTempSettingProvider &instance();
    const std::optional<BudgetEntrySettings> &value() const { return _value; }
    void set(std::optional<BudgetEntrySettings> value);

signals:
    void changed();

private:
    HomeBudgetTempSettingProvider() = default;
    std::optional<BudgetEntrySettings> _value;
};

// The card settings in force: the sheet's unsaved choice, else what was set
// directly (a book switch, a quick-function switch), else the current
// book's stored settings.
class HomeBudgetEnableProvider : public QObject {
    Q_OBJECT
public:
    static HomeBudgetEnableProvider &instance();
    BudgetEntrySettings value() const;
    void set(BudgetEntrySettings value);
    void resetForTest();

signals:
    void changed();

private:
    HomeBudgetEnableProvider();
    std::optional<BudgetEntrySettings> _set;
};

// The budget set the cards show; none hides them.
class HomeBudgetDataProvider : public QObject {
    Q_OBJECT
public:
    static HomeBudgetDataProvider &instance();
    const std::optional<BudgetSetV2> &value() const { return _value; }
    void set(std::optional<BudgetSetV2> value);

signals:
    void changed();

private:
    HomeBudgetDataProvider() = default;
    std::optional<BudgetSetV2> _value;
};

inline HomeBudgetTempSettingProvider &homeBudgetTempSettingProvider()
{
    return HomeBudgetTempSettingProvider::instance();
}
inline HomeBudgetEnableProvider &homeBudgetEnableProvider()
{
    return HomeBudgetEnableProvider::instance();
}
inline HomeBudgetDataProvider &homeBudgetDataProvider()
{
    return HomeBudgetDataProvider::instance();
}

// The cards' load: the local set of the displayed period at once, then the
// server's when the period's refresh key is stale. Loads are numbered, and
// only the latest one for the book it started in publishes, so an older
// run's server answer never replaces a newer database result.
class HomeBudgetCardLoader {
public:
    static HomeBudgetCardLoader &instance();
    QCoro::Task<> loadData();
    int started() const { return _seq; }

private:
    HomeBudgetCardLoader() = default;
    int _seq = 0;
};
