#pragma once

#include "bean/filter/date_filter.h"
#include "core/home_page/weekly_entry_data.h"

#include <QObject>
#include <QString>

#include <memory>

// The weekly card's code and a refresh counter; a new value for every change.
struct WeeklyEntryStatParams {
    int code = 1;
    int counter = 0;
    bool operator==(const WeeklyEntryStatParams &) const = default;
};

// The weekly card's params for the process, made again on every change of
// the displayed period, and the data loaded for the latest params. A load
// overtaken by newer params shows nothing.
class WeeklyEntryStatNotifier : public QObject {
    Q_OBJECT
public:
    static WeeklyEntryStatNotifier &instance();
    static void resetForTest();

    WeeklyEntryStatParams params();
    // Same code, counter plus one: the data reloads.
    void refresh();
    // A new code with the same counter; the same code changes nothing.
    void refreshType(int code);
    // The params for a displayed period: hidden when it does not contain
    // today, else the book's code (the user configuration wins and is kept
    // as the book's code).
    static WeeklyEntryStatParams paramsFor(const DateFilter &period);
    // The sheet's choice: stored for the current book and, where the user
    // configuration names a code, there too, so the next period change keeps it.
    void choose(int code);

    // The data of the latest params; null while hidden or loading.
    std::shared_ptr<WeeklyEntryData> data() const { return _data; }
    bool loading() const { return _loading; }
    QString error() const { return _error; }

    // Bill events: a change inside the loaded range reloads it.
    void onBillAdded(const Bill &bill);
    void onBillEdited(const Bill &bill);
    void onBillDeleted(const Bill &bill);

signals:
    void paramsChanged();
    void dataChanged();

private:
    WeeklyEntryStatNotifier();
    void setParams(WeeklyEntryStatParams p);
    void load();

    std::optional<WeeklyEntryStatParams> _params;
    std::shared_ptr<WeeklyEntryData> _data;
    bool _loading = false;
    QString _error;
    int _seq = 0;
};

inline WeeklyEntryStatNotifier &weeklyEntryParamProvider()
{
    return WeeklyEntryStatNotifier::instance();
}
