#pragma once

#include "common/records/category.h"
#include "core/category/category_icon_presenter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One group of the icon library: its header entry and its icons.
struct CategoryIconGroup {
    CategoryIcon header;
    QList<CategoryIcon> icons;
};

// What the icon library shows and where it comes from: the local table
// first, the server when the table is empty or its refresh time has passed,
// and the local table again for a search.
//
// Loads may overlap (first load, refresh, searches): only the latest one
// issued is shown, whichever finishes last.
class IconListLoader : public QObject {
    Q_OBJECT
public:
    explicit IconListLoader(std::optional<QString> icon = std::nullopt, QObject *parent = nullptr);

    // Groups of the flat list: an entry with a group name heads a group, the
    // entries after it up to the next header are its icons; entries before
    // the first header belong to no group. With a search text the whole
    // list is the search result and there are no groups.
    struct Arranged {
        QList<CategoryIconGroup> groups;
        QList<CategoryIcon> searchResult;
    };
    static Arranged arrange(const QList<CategoryIcon> &list, const QString &searchText);

    QCoro::Task<> initData();
    // Asks the server. A failure keeps what is shown and leaves the refresh
    // time unset, so the next opening asks again.
    QCoro::Task<> refreshData();
    // The local icons whose name holds the keyword; all for an empty one.
    QCoro::Task<> search(QString keyword);

    const QList<CategoryIconGroup> &groups() const { return _shown.groups; }
    const QList<CategoryIcon> &searchResult() const { return _shown.searchResult; }
    // The icons of the grid: the chosen group's, or the search result.
    QList<CategoryIcon> gridIcons() const;
    // Always a valid group (0 when a reload left fewer groups).
    int groupIndex() const { return _groupIndex; }
    void setGroupIndex(int index);
    // A tap on an icon: true when it differs from the one chosen last (the
    // icon the picker held at first, then the last accepted tap).
    bool acceptTap(const QString &address);
    bool loading() const { return _pending > 0; }

signals:
    void changed();

private:
    void show(const QList<CategoryIcon> &list, const QString &searchText);

    CategoryIconPresenter _presenter;
    Arranged _shown;
    int _groupIndex = 0;
    std::optional<QString> _lastTappedIcon;
    quint64 _generation = 0;
    int _pending = 0;
};
