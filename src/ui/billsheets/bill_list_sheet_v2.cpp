/*
 * The shared body of the bill-list sheets, and the segmented control their tabs use. A subclass's
 * load() result passes through loadFromDB(), and onGetData() narrows it by the query, sorts it
 * when the money order is on, hands it to the list and refreshes the header. A counted header is
 * built in buildTitle() and from then on kept up by refreshHeader(), which subclasses extend for
 * their own lines. The control reports a new selection through the callback it was given.
 */
#include "ui/billsheets/bill_list_sheet_v2.h"

#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/segment_pill.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kRowRadius = 8;

// The header of the counted sheets, on the sheet header colour.
class SheetHeaderV2 : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
    }
};
} // namespace

BillListSegmentedControl::BillListSegmentedControl(
    QList<std::pair<QString, int>> tabs, int selected, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _items(std::move(tabs))
    , _selected(selected)
    , _onChanged(std::move(onChanged))
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    for (const auto &[text, value] : _items) {
        const int v = value;
        // The thumb: the list colour of the sheet in both themes.
        auto *tab = new SegmentPill(
            text, { .thumb = &SheetV2Colors::sheetListV2Bg }, [this, v] { select(v); }, this);
        tab->setObjectName(QStringLiteral("bill_list_tab_") + QString::number(v));
        tab->setChecked(v == _selected);
        // Runs parallel to _items; select() pairs the two by index.
        _tabs << tab;
        h->addWidget(tab, 1);
    }
}

void BillListSegmentedControl::select(int value)
{
    // Done before the early return, so the checks agree with the value even when the selected tab
    // is tapped again. A value that no tab carries unchecks them all.
    for (int i = 0; i < _items.size(); ++i)
        _tabs[i]->setChecked(_items[i].second == value);
    if (value == _selected)
        return;
    // Stored before the callback, because the sheets call select() again from inside it; that
    // second call then finds the same value and returns.
    _selected = value;
    if (_onChanged)
        _onChanged(value);
}

QSize BillListSegmentedControl::sizeHint() const
{
    return { 300, 36 };
}

void BillListSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

BillListSheetV2::BillListSheetV2(BillListFilterOptions options, Look look, QWidget *parent)
    : AbsBillListByFilterSheet(
        [](BillListFilterOptions o) {
            // Runs before the base receives the options, so whatever a caller put in these size
            // fields is overwritten: the sheet opens at a factor of 0.6, also its smallest, and
            // can grow to 1.0. A title is only filled in when there is none.
            o.sheet.draggable = true;
            o.sheet.isV2 = true;
            o.sheet.shrinkWrap = false;
            o.sheet.initialSizeFactor = 0.6;
            o.sheet.minSizeFactor = 0.6;
            o.sheet.maxSizeFactor = 1.0;
            if (!o.sheet.title)
                o.sheet.title = QString();
            return o;
        }(std::move(options)),
        parent)
    , _look(look)
    , _title(filters().sheet.title.value_or(QString()))
{
    // Counted among the open second-generation sheets while it lives, as
    // every sheet opened through showSheetV2 is.
    visibleSheetV2CountProvider().show();
}

BillListSheetV2::~BillListSheetV2()
{
    // Pairs with show() in the constructor; without it the count would stay one too high.
    visibleSheetV2CountProvider().hide();
}

Route *BillListSheetV2::open(QWidget *context, BillListSheetV2 *sheet, const QString &routeName)
{
    const QWidget *w = context ? context->window() : nullptr;
    // Without a context there is no window to measure, and the options are worked out for 800 by
    // 600.
    const OverlayOptions o = sheet->overlayOptions(w ? w->size() : QSize(800, 600), routeName);
    return pushOverlay(context, OverlayKind::Sheet, sheet, o);
}

QString BillListSheetV2::titleText() const
{
    if (!_look.countedHeader)
        return _title;
    return BillListSheetRules::titleWithCount(_title, itemCount());
}

QWidget *BillListSheetV2::buildTitle(const QString &title, std::optional<QString> subTitle)
{
    // On this path the header fields stay null and buildHeaderExtra() is not called here;
    // refreshHeader() then returns at once and the height estimate is the base's.
    if (!_look.countedHeader)
        return AbsBillListByFilterSheet::buildTitle(title, std::move(subTitle));
    _header = new SheetHeaderV2;
    _header->setObjectName(QStringLiteral("bill_list_sheet_header"));
    _headerColumn = new QVBoxLayout(_header);
    _headerColumn->setContentsMargins(0, 0, 0, 0);
    _headerColumn->setSpacing(0);
    auto *row = new QWidget(_header);
    auto *h = new QHBoxLayout(row);
    // A subtitle narrows the space above and below the title.
    const int pad = subTitle ? 12 : 20;
    h->setContentsMargins(20, pad, 20, pad);
    h->setSpacing(8);
    _titleLabel = new QLabel(row);
    _titleLabel->setObjectName(QStringLiteral("bill_list_sheet_title"));
    TextStyle ts = currentTheme().text(TextRole::TitleMedium);
    ts.size = 17;
    ts.weight = 700;
    _titleLabel->setFont(ts.font());
    h->addWidget(_titleLabel, 1);
    if (_look.sortSwitch) {
        // Starts with the time label, matching the initial _sortByMoney; refreshHeader() exchanges
        // the button once the order is flipped.
        _sortButton = DVBtnV2::secondaryWhite(S::time(), [this] { _sort(); });
        _sortButton->setObjectName(QStringLiteral("bill_list_sort_button"));
        h->addWidget(_sortButton);
    }
    if (_look.stat != StatButton::None) {
        _statButton = DVBtnV2::secondaryWhite(S::stat_title(), [this] { onStatTapped(); });
        _statButton->setObjectName(QStringLiteral("bill_list_stat_button"));
        h->addWidget(_statButton);
    }
    _headerColumn->addWidget(row);
    // Null means nothing extra, as with the flag sheet when it shows no tabs.
    if (QWidget *extra = buildHeaderExtra()) {
        extra->setParent(_header);
        _headerColumn->addWidget(extra);
    }
    // Last, so that an override filling labels of the extras finds them made.
    refreshHeader();
    return _header;
}

double BillListSheetV2::estimateExtraHeaderHeight() const
{
    // The whole header counts, title row and extras together; before it is built the base's
    // estimate stands.
    if (!_header)
        return AbsBillListByFilterSheet::estimateExtraHeaderHeight();
    return _header->sizeHint().height();
}

void BillListSheetV2::refreshHeader()
{
    if (!_titleLabel)
        return;
    _titleLabel->setText(titleText());
    // Asked again on each refresh, since the number of items can change with a reload or a
    // deletion.
    const bool sortable = BillListSheetRules::showsSortSwitch(itemCount());
    if (_sortButton) {
        _sortButton->setVisible(sortable);
        // The label names the order shown.
        auto *old = _sortButton;
        // The button is replaced only when its text and the order disagree, so an ordinary refresh
        // keeps the one in place.
        if (old->options().text != (_sortByMoney ? S::money() : S::time())) {
            auto *layout = static_cast<QHBoxLayout *>(old->parentWidget()->layout());
            _sortButton = DVBtnV2::secondaryWhite(_sortByMoney ? S::money() : S::time(), [this] { _sort(); });
            _sortButton->setObjectName(QStringLiteral("bill_list_sort_button"));
            delete layout->replaceWidget(old, _sortButton); // the old item is ours to free
            _sortButton->setVisible(sortable);
            // This can run inside the old button's own tap, by way of _sort(), so it is deleted
            // later from the event loop. Until then it is hidden and nameless, and a lookup by
            // object name finds the new button.
            old->setObjectName(QString());
            old->hide();
            old->deleteLater();
        }
    }
}

void BillListSheetV2::_sort()
{
    _sortByMoney = !_sortByMoney;
    // Reorders the items already held, with no new read.
    applyItems(items());
}

QCoro::Task<std::optional<QList<Bill>>> BillListSheetV2::loadFromDB()
{
    Result<QList<Bill>> r = co_await load();
    // A failed read becomes nullopt, which onGetData() ignores; an empty list is a good result and
    // does replace the items.
    if (!r.ok())
        co_return std::nullopt;
    co_return std::move(r).value();
}

void BillListSheetV2::applyItems(QList<Bill> bills)
{
    // A reload keeps the chosen order.
    BillListSheetRules::sort(bills, _sortByMoney);
    // Calls the list widget's version by name: this class's own onGetData() would narrow again
    // and, in money order, come back here without end.
    AbsListSheetWidget<Bill>::onGetData(std::move(bills));
    refreshHeader();
}

void BillListSheetV2::onGetData(std::optional<QList<Bill>> list)
{
    if (!list)
        return;
    QList<Bill> narrowed = BillFilterLists::narrow(*list, query());
    // Only the money order needs a sort at this point; otherwise the bills keep the order narrow()
    // returns.
    if (_sortByMoney) {
        applyItems(std::move(narrowed));
        return;
    }
    AbsListSheetWidget<Bill>::onGetData(std::move(narrowed));
    refreshHeader();
}

EventMap BillListSheetV2::initEventBus()
{
    EventMap events = AbsBillListByFilterSheet::initEventBus();
    QPointer<BillListSheetV2> self = this;
    for (auto &[name, handler] : events) {
        if (name != QLatin1String("bill.delete"))
            continue;
        // The header's count follows a removed row.
        handler = [self, inner = handler](const QVariant &payload) {
            // The base handler goes first, so that the refresh counts what is left; self is
            // checked after it, in case the sheet is gone by then.
            inner(payload);
            if (self)
                self->refreshHeader();
        };
    }
    return events;
}

void BillListSheetV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const bool last = index + 1 == itemCount();
    BillRowData row = PlainBillRowsModel::rowDataOf(
        items().at(index), { .showDate = true, .fullDate = showsFullDate() }, last);
    row.background = SheetV2Colors::sheetListV2Bg(currentTheme());
    // With three items and roundFirstRow set, row 0 gets the top corners and no divider, row 1 a
    // divider only, row 2 a divider and the bottom corners. A single item is first and last at
    // once and is rounded on all four corners.
    CornerRadii radii;
    if (_look.roundFirstRow && index == 0)
        radii.topLeft = radii.topRight = kRowRadius;
    if (last)
        radii.bottomLeft = radii.bottomRight = kRowRadius;
    row.border = radii;
    row.withDivider = !_look.roundFirstRow || index > 0;
    paintBillRow(p, rect, row, billRowStyle(currentTheme()));
}

void BillListSheetV2::onItemTapped(int index)
{
    // at() needs an index inside the list, so a tap outside the current items does nothing.
    if (index >= 0 && index < itemCount())
        openBillRow(this, items().at(index));
}
