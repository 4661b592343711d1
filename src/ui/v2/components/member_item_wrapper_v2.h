#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/book.h"
#include "bean/book_member.h"
#include "bean/filter/book_filter.h"
#include "core/chart/stat_share.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;
class StatPropItemV2;
class SwitchButton;

// The "Member Statistics" card: each member's spend or income as a
// proportion card with the member's avatar, and an expense and income switch.
class MemberItemWrapperV2 : public QWidget {
    Q_OBJECT
public:
    using MemberLoader = std::function<QCoro::Task<std::vector<BookMember>>(Book)>;

    // `bookFilter`: the statistics page's book selection; the avatars are
    // reloaded on each of its changes.
    MemberItemWrapperV2(std::shared_ptr<const TimeRangeStatistics> statistics,
        std::function<void(const MemberStat &, int)> onMemberTap, QPointer<BookFilter> bookFilter,
        QWidget *parent = nullptr);
    ~MemberItemWrapperV2() override;

    // Tests: where members come from (the members table by default).
    static void setMemberLoaderForTest(MemberLoader loader);

    int type() const { return _type; }
    const QHash<QString, QString> &avatars() const { return _avatars; }
    QList<StatPropItemV2 *> cards() const { return _cardWidgets; }
    SwitchButton *typeSwitch() const { return _switch; }

    void onSwitchType(int type);
    QCoro::Task<> loadBookMembers();

private:
    void rebuildCards();

    std::shared_ptr<const TimeRangeStatistics> _statistics;
    std::function<void(const MemberStat &, int)> _onMemberTap;
    QPointer<BookFilter> _bookFilter;
    QMetaObject::Connection _bookFilterSubscription;
    int _type = 0;
    QHash<QString, QString> _avatars;
    quint64 _loadGeneration = 0;

    QVBoxLayout *_cardsBox;
    QWidget *_grid = nullptr;
    QList<StatPropItemV2 *> _cardWidgets;
    SwitchButton *_switch;
};
