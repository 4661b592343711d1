#pragma once

#include "bean/user_log.h"

#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class ActivityIndicator;
class EmptyListHintWidget;
class QHBoxLayout;
class QLabel;
class RowClickListView;
class UserLogModel;
class DVTappable;

// The local audit log of the signed-in user, newest first, narrowed to one
// tag by a row of chips; a tap copies a row's message.
class UserLogPage : public QWidget {
    Q_OBJECT
public:
    explicit UserLogPage(QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    const std::vector<UserLog> &logs() const;
    const QStringList &tags() const { return _tags; }
    const std::optional<QString> &selectedTag() const { return _tag; }
    void selectTag(std::optional<QString> tag);
    QList<DVTappable *> chips() const { return _chips; }
    RowClickListView *list() const { return _list; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> load();
    void rebuildChips();

    bool _loading = true;
    quint64 _request = 0;
    std::optional<QString> _tag;
    QStringList _tags;
    QWidget *_chipRow = nullptr;
    QHBoxLayout *_chipLayout = nullptr;
    QList<DVTappable *> _chips;
    ActivityIndicator *_spinner = nullptr;
    QLabel *_error = nullptr;
    RowClickListView *_list = nullptr;
    UserLogModel *_model = nullptr;
    EmptyListHintWidget *_empty = nullptr;
};
