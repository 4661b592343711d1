/*
 * Shows the bills of one task, or a hint in the same place when there are none. The constructor
 * builds the list, its model and its records, stacks list and hint in one layout, and starts the
 * first load. Four bill events start the same _refreshData again, and the count it gets back
 * selects the visible layer.
 */
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/bill_filter_lists.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/cycle/common/cycle_bill_list.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

// A task without a pack id is stored as -1, and that value goes to showCycleBills like any other
// id.
RepeatTaskDetailPage::RepeatTaskDetailPage(RepeatTask task, QWidget *parent)
    : QWidget(parent)
    , _packId(task.packId.value_or(-1))
{
    setObjectName(QStringLiteral("repeat_task_detail_page"));
    setAccessibleName(S::repeattask_list_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const CycleBillList bills
        = makeCycleBillList(this, QStringLiteral("repeat_task_bills"), &RepeatTaskDetailPage::recordsTitle);
    _list = bills.view;
    _model = bills.model;
    _records = bills.records;
    DVAppBarOptions bar;
    bar.title = S::repeattask_list_title();
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    column->addWidget(DVAppBar::build(bar, this));

    auto *body = new QWidget(this);
    _stack = new QStackedLayout(body);
    _stack->addWidget(_list);
    auto *empty = new QLabel(S::common_no_bills(), body);
    empty->setObjectName(QStringLiteral("repeat_task_bills_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setForegroundRole(QPalette::PlaceholderText);
    _empty = empty;
    _stack->addWidget(empty);
    _stack->setCurrentIndex(0);
    body->setContentsMargins(12, 0, 12, 0);
    column->addWidget(body, 1);

    // Comes after the list, model, records and stack are set, since the load started next uses
    // them.
    initState();
    fireAndForget(_refreshData(), "RepeatTaskDetailPage.load");
}

// Called here while this class's part of the object still exists; from a base destructor, virtual
// calls would no longer reach its overrides.
RepeatTaskDetailPage::~RepeatTaskDetailPage()
{
    dispose();
}

QString RepeatTaskDetailPage::recordsTitle(int count)
{
    return S::repeattask_bill_record2() + QStringLiteral("(") + QString::number(count) + S::common_tiao()
        + QStringLiteral(")");
}

EventMap RepeatTaskDetailPage::initEventBus()
{
    // The handlers hold a guarded pointer, so an event that arrives after the page is destroyed
    // does nothing.
    QPointer self = this;
    auto reload = [self](const QVariant &) {
        if (self)
            fireAndForget(self->_refreshData(), "RepeatTaskDetailPage.reload");
    };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.add"), reload }, { QStringLiteral("bill.on_sync_success"), reload } };
}

bool RepeatTaskDetailPage::loaded() const
{
    return _records && _records->loaded;
}

QCoro::Task<> RepeatTaskDetailPage::_refreshData()
{
    QPointer self = this;
    auto show = showCycleBills({ _list, _model, _records }, _packId);
    const std::optional<int> shown = co_await std::move(show);
    // The page may have been destroyed during the await, so self is tested before _stack is
    // touched. An empty result leaves the current layer as it is; a count of 0 selects index 1,
    // the hint, and a count of 3 selects index 0, the list.
    if (self && shown)
        _stack->setCurrentIndex(*shown == 0 ? 1 : 0);
}

void RepeatTaskDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
