#pragma once

#include "bean/user.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class AccountPresenter;
class ActivityIndicator;
class QListView;
class ServerUnreachableNotice;
class QStackedLayout;

// The signed-in devices as rows: name, sign-in time, and whether it is the
// device in use.
class LoginRecordModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, TimeTextRole, CurrentRole, IdRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setRecords(QList<LoginRecord> records);
    const QList<LoginRecord> &records() const { return _records; }
    // Takes out the one record with that id and device id; false when none.
    bool removeRecord(qint64 id, const std::optional<QString> &deviceId);

    // The sign-in time as "yyyy-MM-dd HH:mm" in local time; "--" without one.
    static QString timeText(qint64 seconds);

private:
    QList<LoginRecord> _records;
};

// A record card: the name and time at the left, "Current" or "Delete" at the right.
class LoginRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 68;
    static constexpr int kGap = 12;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the button of a row lies, in the view's coordinates.
    static QRect buttonRect(const QRect &row);
};

// The devices on which the account is signed in, as the server records
// them; every device other than this one can be signed out from here.
class LoginRecordManagePage : public QWidget {
    Q_OBJECT
public:
    explicit LoginRecordManagePage(QWidget *parent = nullptr);

    bool loading() const { return !_loaded; }
    ServerUnreachableNotice *failureNotice() const { return _failed; }
    LoginRecordModel *model() const { return _model; }
    QListView *list() const { return _list; }
    QCoro::Task<> load();
    // Asks, then removes the record of that row.
    void confirmDelete(int row);
    QCoro::Task<> doDelete(LoginRecord record);
    void showTips();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    AccountPresenter *_presenter;
    LoginRecordModel *_model;
    QListView *_list = nullptr;
    QStackedLayout *_stack = nullptr;
    ActivityIndicator *_spinner = nullptr;
    ServerUnreachableNotice *_failed = nullptr;
    bool _loaded = false;
};
