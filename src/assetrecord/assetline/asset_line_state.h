#pragma once

#include "assetrecord/assetline/asset_line_presenter.h"
#include "core/presenter/presenter.h"

#include <QSet>
#include <functional>

// The value line of one account: its month rows over a window of years and
// the adjust mode in which the user types month-end balances, saves them to
// the server and the local table, or resets them.
class AssetLineState : public Presenter {
public:
    explicit AssetLineState(Asset account, QObject *parent = nullptr);

    Asset account;
    int firstYear = 0;
    int lastYear = 0;
    std::vector<AssetSnapshot> rows; // oldest first
    bool loaded = false;
    bool loadFailed = false;
    bool isAdjusting = false;
    bool isSaving = false;
    bool isResetting = false;
    bool hasEdits = false;
    bool isDescending = false;
    // "Click to view" under the oldest row's discrepancy until a month's bills were opened.
    bool showClickHint = true;
    // Rows whose typed value the server has not taken yet.
    QSet<QString> unsaved;
    std::function<void()> onChanged;

    // (firstMonth, lastMonth, realtime row due) of a window of years.
    struct Window {
        DateFilter firstMonth;
        DateFilter lastMonth;
        bool realtimeDue = false;
    };
    static Window windowOf(int firstYear, int lastYear);
    // A finished debt or loan leaves the live row out once its finish month
    // lies before the last calculated month (years compared as well).
    static bool keepsRealtimeRow(const Asset &account, const DateFilter &lastMonth);

    QCoro::Task<> load();
    void setYears(int first, int last);

    void startAdjust();
    // False when the typed value is the one the row already holds.
    bool typeValue(int index, double typed);
    // Carries a typed balance through the calculated months after it.
    void _onAdjustValue(int index);
    void clearAdjust();
    std::vector<AssetSnapshot> collectForSave() const;
    QStringList collectForReset() const;
    // True when the server took the values. A failure stays in adjust mode
    // with the typed values kept and marked unsaved.
    QCoro::Task<Result<>> doSave();
    QCoro::Task<Result<>> doReset();

private:
    void changed()
    {
        if (onChanged)
            onChanged();
    }
    int _loadSeq = 0;
};
