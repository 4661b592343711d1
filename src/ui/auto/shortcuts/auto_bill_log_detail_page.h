#pragma once

#include "common/records/bill.h"
#include "core/auto/match_score.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;

// One recognition log explained: how well it matched the saved bill, its
// facts, how long each stage took, and the bill itself.
class AutoBillLogDetailPage : public QWidget {
    Q_OBJECT
public:
    AutoBillLogDetailPage(qint64 billId, Json log, QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    const std::optional<MatchResult> &matchResult() const { return _match; }
    // The plain-text summary the app bar's copy action puts on the clipboard.
    QString summary() const;
    QCoro::Task<> load();

    // The labelled stage durations of a "times" value; none when it is not
    // an object (the raw text is shown then).
    struct StageRow {
        QString label;
        qint64 ms = 0;
        bool indented = false;
    };
    static std::optional<std::vector<StageRow>> stageRows(const Json &times);
    static QString typeLabel(int type);

private:
    void rebuild();
    void copySummary();

    qint64 _billId;
    Json _log;
    bool _loading = true;
    std::optional<Bill> _bill;
    std::optional<MatchResult> _match;
    QStackedWidget *_stack = nullptr;
    QScrollArea *_scroll = nullptr;
};
