#pragma once

#include "core/feedback/feedback_mode.h"
#include "services/fabletrove/fabletrove_models.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

// Items that one feedback page hands to the lists: the one just created and
// one whose data changed. Process-wide, each an optional value with a signal.
class FeedbackProviders : public QObject {
    Q_OBJECT
public:
    static FeedbackProviders &instance();
    void setSubmitted(const Feedback &f) { emit submitted(f); }
    void setRefreshed(const Feedback &f) { emit refreshed(f); }
signals:
    void submitted(const Feedback &f);
    void refreshed(const Feedback &f);
};

// The two lists of the feedback home: the public one (searchable) and the
// user's own, each paged by 20 from the service.
class FeedbackLists : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    enum Slot { Public = 0, Own = 1 };

    explicit FeedbackLists(QObject *parent = nullptr);

    const std::vector<Feedback> &items(Slot s) const { return _items[s]; }
    bool hasMore(Slot s) const { return _hasMore[s]; }
    bool loading() const { return _loading; }
    // The message of the slot's last load when it failed, none after a success.
    const std::optional<QString> &failure(Slot s) const { return _failure[s]; }
    int tab() const { return _tab; }
    const QString &keyword() const { return _keyword; }

    // A tab switch loads the new tab's list when it is empty.
    void setTab(int tab);
    // Refresh or next page of the selected tab's list. A next page is dropped
    // while a load runs; a refresh takes over from it. A search keeps its
    // keyword for further pages and refreshes.
    QCoro::Task<> load(bool refresh);
    QCoro::Task<> search(QString keyword);

    // A new item of the user's: on top of the own list; the public list is
    // asked again (at once when it is shown).
    void insertSubmitted(const Feedback &f);
    void replaceChanged(const Feedback &f);

signals:
    void changed();
    // "加载失败：" and the error's text.
    void failed(const QString &message);

private:
    std::vector<Feedback> _items[2];
    int _lastPage[2] = { 0, 0 };
    bool _hasMore[2] = { false, false };
    std::optional<QString> _failure[2];
    // Asked again the next time the slot's tab is shown.
    bool _stale[2] = { false, false };
    bool _loadedOnce[2] = { false, false };
    bool _loading = false;
    quint64 _request = 0;
    int _tab = 0;
    QString _keyword;
};
