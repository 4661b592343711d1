#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <QSet>
#include <vector>

// The management side of the user's account groups. Every change is a server
// call first; the local table is refreshed only after it succeeds.
class AssetGroupPresenter : public Presenter {
public:
    using Presenter::Presenter;

    enum class NameCheck { ok, tooShort, tooLong, exists };
    // Trimmed, counted in UTF-16 units; `editingId` empty for a new group.
    static NameCheck checkName(
        const QString &name, const std::vector<AssetGroup> &groups, const QString &editingId);
    static QString trimmedName(const QString &name) { return name.trimmed(); }

    std::vector<AssetGroup> groups;
    std::vector<Asset> assets; // every status, debts and loans left out
    bool loadFromServer = false;

    static constexpr qint64 kRefreshMs = 7200000;
    // The accounts of a group by their sort.
    std::vector<Asset> assetsOf(const QString &groupId) const;

    QCoro::Task<> loadLocal();
    // True when the local list is empty or stale.
    bool needsServer() const;
    QCoro::Task<> loadFromAPI();
    // Server when `loadFromServer`, else local first.
    QCoro::Task<> refresh();

    QCoro::Task<Result<>> saveGroup(QString name, QString groupId);
    QCoro::Task<Result<>> deleteGroup(QString groupId);
    QCoro::Task<Result<>> changeMembers(QString groupId, QList<qint64> add, QList<qint64> remove);
    QCoro::Task<Result<>> removeFromGroup(qint64 assetId);
    QCoro::Task<Result<>> reorder(QStringList groupIds);

private:
    // After a write: the page's lists read again from what the write stored.
    // The writes themselves (server call, local rows, events) run on when
    // the page is gone.
    QCoro::Task<Result<>> afterWrite(Done done, bool fromServer);
};

// The ticks of the account sheet of one group.
class AssetSelectState {
public:
    AssetSelectState(std::vector<Asset> assets, QString groupId);

    int tabIndex = 0; // 0 ungrouped, 1 all
    // Listed rows of the tab: status 0 only, never the hidden members.
    std::vector<const Asset *> shown() const;
    bool isSelected(qint64 id) const { return _selected.contains(id); }
    void toggle(qint64 id);
    // (ids to add, ids to remove).
    std::pair<QList<qint64>, QList<qint64>> result() const;

private:
    const Asset *find(qint64 id) const;
    std::vector<Asset> _assets;
    QString _groupId;
    QSet<qint64> _selected;
    QSet<qint64> _removed;
};
