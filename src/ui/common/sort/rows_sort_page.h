#pragma once

#include "ui/common/sort/sort_rows_view.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QStackedLayout;

// A drag-to-sort page: the rows load after the first frame; "Save" shows
// once the order changed and saves it; a saved order closes the page, a
// refused one keeps it open with the user's order to try again.
class RowsSortPage : public QWidget {
    Q_OBJECT
public:
    RowsSortPage(QString title, QString idPrefix, bool inSheet, QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> save();
    void moveRow(int from, int to);

    bool loaded() const { return _loaded; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    SortRowsModel *model() const { return _model; }
    SortRowsView *listView() const { return _list; }
    QWidget *saveAction() const { return _saveAction; }

protected:
    // Call from the subclass's constructor: the first load follows the first frame.
    void startLoading();
    virtual QCoro::Task<std::optional<QList<SortRow>>> loadRows() = 0;
    virtual QCoro::Task<bool> saveRows(QStringList ids) = 0;

private:
    void updateActions();

    bool _loaded = false;
    bool _changed = false;
    bool _saving = false;
    QStackedLayout *_stack = nullptr;
    SortRowsModel *_model;
    SortRowsView *_list = nullptr;
    QWidget *_saveAction = nullptr;
};
