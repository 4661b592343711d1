#pragma once

#include "core/notice/change_log_rows.h"
#include "ui/configkit/config_kit_dialogs.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QListView>
#include <QWidget>

#include <optional>

class QStackedLayout;

// The rows of the change-log sheet.
class ChangeLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<ChangeLogRow> rows);
    const QList<ChangeLogRow> &rows() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ChangeLogRow> _rows;
};

// The header text of a group: its emoji and name.
QString changeLogGroupTitle(ChangeLogGroup group);

// The change log of the installed version in a second-generation sheet:
// description, articles, new features, improvements and fixes.
class UpgradeInfoDialog : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeInfoDialog(LinkOpener openLink = {}, QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    ChangeLogModel *model() const { return _model; }
    QListView *list() const { return _list; }
    // The height of the list: 0.45 of the window's.
    int listHeight() const;

    // Opens it in a tall sheet; completes when it closes.
    using QWidget::show;
    static QCoro::Task<> show(QWidget *context, LinkOpener openLink = {});

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> _loadVersionLog();

    LinkOpener _openLink;
    bool _loading = true;
    bool _started = false;
    ChangeLogModel *_model;
    QListView *_list;
    QStackedLayout *_stack;
};

// What the home page shows after its configuration pull: this build's
// change log once (to a signed-in user), then the notice or upgrade offer
// of the pull unless the change log was just shown.
QCoro::Task<> showConfigNotices(
    QWidget *context, std::optional<ConfigKitData> config, LinkOpener openLink = {});
