/*
 * A bill-list sheet for one member, with the bills split by kind over three tabs. _currentKind is
 * what load() reads by; a tab tap reaches setKind(), which stores the kind, sends the list to its
 * top and loads again. The statistics button opens the single-statistics route with the member.
 */
#include "ui/billsheets/bill_list_by_member_v2.h"

#include "generated/l10n/s.h"
#include "ui/billsheets/bill_list_tabs_block.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QScrollBar>
#include <QTimer>

BillListByMemberV2::BillListByMemberV2(
    BillListFilterOptions options, BookMember member, int billKind, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.sortSwitch = true;
            l.stat = StatButton::Member;
            l.roundFirstRow = false;
            return l;
        }(),
        parent)
    , _member(std::move(member))
    , _currentKind(billKind)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByMemberV2::load()
{
    co_return co_await BillListSheetRules::loadByMember(query(), _member.id, _currentKind);
}

QWidget *BillListByMemberV2::buildHeaderExtra()
{
    // The tab values are the kind constants themselves, so a tapped value goes to setKind()
    // unmapped.
    const QList<std::pair<QString, int>> items { { S::spend(), BillListSheetRules::kKindSpend },
        { S::income(), BillListSheetRules::kKindIncome },
        { S::bill_type_other(), BillListSheetRules::kKindOther } };
    QPointer<BillListByMemberV2> self = this;
    _tabs = new BillListSegmentedControl(items, _currentKind, [self](int kind) {
        if (self)
            self->setKind(kind);
    });
    return new BillListTabsBlock(_tabs);
}

void BillListByMemberV2::setKind(int kind)
{
    // Stored before the load that reads it; select() stays silent for the value already selected,
    // so a tap does not circle.
    _currentKind = kind;
    if (_tabs)
        _tabs->select(kind);
    QPointer<BillListByMemberV2> self = this;
    // Runs from the event loop after this call has returned; a hidden list is not scrolled.
    QTimer::singleShot(0, this, [self] {
        if (self && self->listView()->isVisible())
            self->listView()->verticalScrollBar()->setValue(0);
    });
    fireAndForget(loadData(), "member sheet tab");
}

void BillListByMemberV2::onStatTapped()
{
    NamedRoutes::push(
        Routes::kSingleStat, { { QStringLiteral("member"), QVariant::fromValue(_member) } }, this);
}
