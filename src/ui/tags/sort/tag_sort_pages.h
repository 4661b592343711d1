#pragma once

#include "ui/common/sort/rows_sort_page.h"

class TagEditPresenter;

// The order of the tags of one group (none or "": the ungrouped tags),
// archived ones included.
class TagSortPage : public RowsSortPage {
    Q_OBJECT
public:
    TagSortPage(std::optional<QString> groupId, bool inSheet, QWidget *parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<SortRow>>> loadRows() override;
    QCoro::Task<bool> saveRows(QStringList ids) override;

private:
    std::optional<QString> _groupId;
    TagEditPresenter *_presenter;
};

// The order of the user's tag groups.
class TagGroupSortPage : public RowsSortPage {
    Q_OBJECT
public:
    explicit TagGroupSortPage(bool inSheet, QWidget *parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<SortRow>>> loadRows() override;
    QCoro::Task<bool> saveRows(QStringList ids) override;

private:
    TagEditPresenter *_presenter;
};
