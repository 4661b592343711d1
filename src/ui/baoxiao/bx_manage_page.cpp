/*
 * Builds the page where reimbursable bills are listed under month cards and picked singly or by
 * month. A load goes from refresh() through the presenter to onGetList(), which fills the
 * BillListModel and notes the month of each bill; a proxy then adds the ticks, and a delegate
 * paints the month cards and hands their taps back to the page. Picked bills live in a shared
 * notifier and picked months in a set of the page's own, so code that changes one has to keep the
 * other in step. The notifier's changed signal makes the bottom panel appear, rebuild or go away.
 * Loads and dialogs are coroutines that check whether the page still exists after each wait.
 */
#include "ui/baoxiao/bx_manage_page.h"

#include "bean/billlist/range_bill_list_month.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/baoxiao/baoxiao_month_texts.h"
#include "core/baoxiao/baoxiao_upgrade.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/bottompanel/bottom_panel_wrapper.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace bx_manage_page {
// Answered by RowsProxy itself: a MonthRow for a month header and an invalid QVariant for a bill.
// The delegate and the key handling use that validity as their test for a month row.
constexpr int kMonthRole = Qt::UserRole + 500;

// What a month card needs for one paint, built anew on each request, so it holds no state that
// could go stale.
struct MonthRow {
    QString key;
    QString title;
    BaoxiaoMonthTexts texts;
    bool selected = false;
    bool collapsed = false;
};
} // namespace bx_manage_page
// Has to stand at global scope, outside the namespace, and ahead of the first use of MonthRow in a
// QVariant.
Q_DECLARE_METATYPE(bx_manage_page::MonthRow)

namespace bx_manage_page {
// Bill rows carry a check box ticked while selected; month rows show
// whether the whole month is checked.
class RowsProxy : public QIdentityProxyModel {
public:
    RowsProxy(BxManagePage *page, QObject *parent)
        : QIdentityProxyModel(parent)
        , _page(page)
    {
    }
    // Ticks are not stored in the source model, so it can't announce their changes. Reporting the
    // rows as changed repaints them without a model reset, which would lose the current row and
    // the scroll position.
    void refreshAll()
    {
        // With no rows the last index would be row -1, which is invalid.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { BillListModel::RowRole });
    }
    // Adds the page's selection to the source model's answers as they are asked for. Roles other
    // than the month role and RowRole pass through untouched.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == kMonthRole)
            return monthRow(index);
        QVariant v = QIdentityProxyModel::data(index, role);
        if (role != BillListModel::RowRole || !v.canConvert<BillRowData>())
            return v;
        BillRowData row = v.value<BillRowData>();
        if (row.isGroup)
            return v;
        // A row for which no bill is found keeps the source model's look, without a check box.
        const std::optional<Bill> bill = billAtIndex(index);
        if (!bill)
            return v;
        // `row` is a copy, so the tick reaches the view but not the source model.
        row.prefix = BillRowPrefix::Check;
        row.checked = _page->selection().contains(bill->id);
        return QVariant::fromValue(row);
    }

private:
    // A month header's card: its check box, totals of the filter shown, fold.
    QVariant monthRow(const QModelIndex &index) const
    {
        // The cast holds because buildList() sets a BillListModel as the source; another source
        // type would break it.
        auto *m = static_cast<BillListModel *>(sourceModel());
        const int source = mapToSource(index).row();
        // An invalid proxy index maps to row -1 and is turned away here.
        if (source < 0 || source >= m->rowCount())
            return {};
        const BillListRow &r = m->rowAt(source);
        if (!r.group)
            return {};
        MonthRow row;
        row.key = r.group->getCollapseKey();
        row.title = r.group->getTitle();
        // The texts depend on the filter as well as the month's totals, so the same month can read
        // differently under another filter.
        row.texts
            = baoxiaoMonthTexts(r.group->statSet, _page->filterType(), CurrencyHelper::getBaseCurrencySign());
        // Taken from the page's set of picked months and not counted from the bills, so code that
        // unticks a bill must also take its month out of the set.
        row.selected = _page->selectedMonths().contains(row.key);
        row.collapsed = m->data(m->index(source, 0), BillListModel::CollapsedRole).toBool();
        return QVariant::fromValue(row);
    }

    // Borrowed, not owned: the page is also the proxy's parent and deletes it.
    BxManagePage *_page;
};

// Month headers painted as cards; a tap on the check box picks the month,
// anywhere else on the card folds it.
class MonthDelegate : public BillListDelegate {
public:
    // A month row is 72 high: 12 of bare page, then a card of 60. sizeHint(), paint() and
    // editorEvent() share these numbers, so that a tap lands on what is drawn.
    static constexpr int kGap = 12;
    static constexpr int kHeight = 60;
    // Measured from the row's left edge. The box is drawn from 16 and the title starts at 40, so
    // the tap area reaches a little past the box on both sides.
    static constexpr int kCheckArea = 48;

    MonthDelegate(BxManagePage *page, QObject *parent)
        : BillListDelegate(parent)
        , _page(page)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(kMonthRole).isValid())
            return BillListDelegate::sizeHint(option, index);
        return { option.rect.width(), kGap + kHeight };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant v = index.data(kMonthRole);
        if (!v.isValid()) {
            BillListDelegate::paint(p, option, index);
            return;
        }
        const MonthRow row = v.value<MonthRow>();
        const AppTheme &theme = currentTheme();
        // The gap belongs to the row but not to the card: a row whose top is at 100 has its card
        // from 112 to 172.
        const QRectF card = QRectF(option.rect).adjusted(0, kGap, 0, 0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const double radius = 8;
        if (row.collapsed) {
            shape.addRoundedRect(card, radius, radius);
        } else {
            // Rounded at the top only while its bills show under it.
            shape.moveTo(card.bottomLeft());
            shape.lineTo(card.left(), card.top() + radius);
            // The corner itself is the control point, which bends the line into a curve of the
            // same reach as the radius.
            shape.quadTo(card.topLeft(), QPointF(card.left() + radius, card.top()));
            shape.lineTo(card.right() - radius, card.top());
            shape.quadTo(card.topRight(), QPointF(card.right(), card.top() + radius));
            shape.lineTo(card.bottomRight());
            shape.closeSubpath();
        }
        p->fillPath(shape, theme.color(ColorRole::CardBgV2));
        if (!row.collapsed)
            p->fillRect(
                QRectF(card.left(), card.bottom() - 0.5, card.width(), 0.5), theme.color(ColorRole::Divider));
        paintBillRowCheck(*p, row.selected, card.left() + 16, card.center().y());
        const double textLeft = card.left() + 16 + 16 + 8;
        QFont bold = theme.font(TextRole::BodyMedium);
        bold.setBold(true);
        const QFont small = theme.font(TextRole::BodySmall);
        const double chevron = 16;
        // Right edge of the amount column: 12 of margin, 16 of chevron and 6 of space put it 34
        // inside the card.
        const double right = card.right() - 12 - chevron - 6;
        const QFontMetricsF fb(bold), fs(small);
        // Both lines on the right share the wider width, so the title and subtitle are cut off at
        // the same place and can't run into either.
        const double amountW
            = std::max(fb.horizontalAdvance(row.texts.amount), fs.horizontalAdvance(row.texts.label));
        // Centres the two lines and the 2 between them as one block: with heights of 20 and 16 the
        // block is 38, so it starts 19 above the middle.
        const double top = card.center().y() - (fb.height() + 2 + fs.height()) / 2;
        p->setFont(bold);
        p->setPen(theme.color(ColorRole::PrimaryTextV2));
        // For a card 300 wide starting at 0 and an amount 80 wide, this is 266 - 80 - 12 - 40 =
        // 134. On a very narrow card it stops at 0 instead of going negative.
        const double textW = std::max(0.0, right - amountW - 12 - textLeft);
        p->drawText(QRectF(textLeft, top, textW, fb.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fb.elidedText(row.title, Qt::ElideRight, textW));
        p->setFont(small);
        p->setPen(theme.color(ColorRole::SecondaryTextV2));
        p->drawText(QRectF(textLeft, top + fb.height() + 2, textW, fs.height()),
            Qt::AlignLeft | Qt::AlignVCenter, fs.elidedText(row.texts.subtitle, Qt::ElideRight, textW));
        p->setFont(bold);
        p->setPen(getBillColor(Bill::Baoxiao, theme.isDark()));
        p->drawText(QRectF(right - amountW, top, amountW, fb.height()), Qt::AlignRight | Qt::AlignVCenter,
            row.texts.amount);
        p->setFont(small);
        p->setPen(theme.color(ColorRole::SecondaryTextV2));
        p->drawText(QRectF(right - amountW, top + fb.height() + 2, amountW, fs.height()),
            Qt::AlignRight | Qt::AlignVCenter, row.texts.label);
        // Right while folded, down while open.
        const QPointF c(card.right() - 12 - chevron / 2, card.center().y());
        QPainterPath arrow;
        if (row.collapsed) {
            arrow.moveTo(c + QPointF(-2.5, -5));
            arrow.lineTo(c + QPointF(2.5, 0));
            arrow.lineTo(c + QPointF(-2.5, 5));
        } else {
            arrow.moveTo(c + QPointF(-5, -2.5));
            arrow.lineTo(c + QPointF(0, 2.5));
            arrow.lineTo(c + QPointF(5, -2.5));
        }
        p->setPen(QPen(theme.color(ColorRole::Hint), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(arrow);
        p->restore();
    }
    // Month rows act on the release of the button; other events and bill rows go to the base
    // delegate. The tap's position is known here, which is what tells the check box from the rest
    // of the card.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease || !index.data(kMonthRole).isValid())
            return BillListDelegate::editorEvent(event, model, option, index);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons and taps in the gap above the card are taken but do nothing. With the
        // row's top at 100, a release at 111 is ignored and one at 112 counts.
        if (mouse->button() != Qt::LeftButton || mouse->position().y() < option.rect.top() + kGap)
            return true;
        if (mouse->position().x() - option.rect.left() < kCheckArea)
            _page->toggleMonthAt(index, true);
        else
            _page->toggleMonthAt(index, false);
        return true;
    }

private:
    BxManagePage *_page;
};

// One choice of the filter bar. It draws itself from isChecked(), which the page sets on all
// segments when the filter changes.
class Segment : public DVTappable {
public:
    Segment(QString label, QWidget *parent)
        : DVTappable(parent)
        , _label(std::move(label))
    {
        setCheckable(true);
        // Wide enough for the label in bold (the chosen look) with room on both sides.
        QFont f = currentTheme().font(TextRole::BodyMedium);
        f.setBold(true);
        const int textWidth = int(std::ceil(QFontMetricsF(f).horizontalAdvance(_label)));
        // A label 30.2 wide needs 31 + 24 = 55 and is raised to 72; one 60.2 wide gets 61 + 24 =
        // 85.
        setMinimumSize(std::max(72, textWidth + 24), 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath r;
            // Inset by 1 on each side, the minimum height of 30 leaves 28, so a radius of 14 gives
            // fully round ends.
            r.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
            p.fillPath(r, themeColor(ColorRole::CardBgV2));
        }
        QFont f = currentTheme().font(TextRole::BodyMedium);
        f.setBold(isChecked());
        p.setFont(f);
        p.setPen(isChecked() ? themeColor(ColorRole::PrimaryTextV2) : themeColor(ColorRole::SecondaryTextV2));
        p.drawText(rect(), Qt::AlignCenter, _label);
    }

private:
    QString _label;
};

// The search field's filter icon: secondary while sub-categories are included.
class SubToggle : public DVTappable {
public:
    // Takes a function instead of a value, so each paint reads the page's current setting. Nothing
    // repaints it by itself: whoever changes the setting must call update().
    SubToggle(std::function<bool()> on, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _on(std::move(on))
    {
        setFixedSize(32, 36);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        const QColor tint = _on() ? themeColor(ColorRole::Secondary) : themeColor(ColorRole::Hint);
        // Rendered in device pixels to stay sharp: at a ratio of 1.5 the image is 30 by 30.
        QImage img = IconPixmapCache::instance().icon(
            QStringLiteral("assets/icons/ic_appbar_filter.svg"), QSize(int(20 * dpr), int(20 * dpr)), tint);
        // Makes the image count as 20 by 20 again when drawn, which the offset of 6 and 8 centres
        // in the 32 by 36 widget.
        img.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(6, 8), img);
    }

private:
    std::function<bool()> _on;
};

// The rounded strip behind the segments. It paints before its children, so the chosen segment's
// own shape shows on top of it.
class SegmentTrack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath r;
        r.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(r, themeColor(ColorRole::SubtleBgV2));
    }
};
} // namespace bx_manage_page

// Both views are built whatever the upgrade state; that state picks the one shown and whether a
// first load starts here or waits for onUpgraded().
BxManagePage::BxManagePage(QWidget *parent)
    : QWidget(parent)
    , _selection(baoxiaoSelectProvider())
{
    setObjectName(QStringLiteral("bx_manage_page"));
    _upgraded = BaoxiaoUpgrade::isUpgraded();
    _bookId = SessionContext::instance().currentBookId();
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    auto *before = new BxManagePageBeforeUpgrade([this](bool ok) { onUpgraded(ok); }, this);
    // Has to be added before buildList() adds the list page: the rest of the class relies on 0
    // being the upgrade view and 1 the list.
    _stack->addWidget(before);
    buildList();
    _stack->setCurrentIndex(_upgraded ? 1 : 0);
    // Connected after buildList(), because the handler uses the list and its host. The notifier is
    // shared, and naming the page as context ends the connection when the page is destroyed.
    connect(_selection.get(), &SelectBillNotifier::changed, this, [this] { onSelectionChanged(); });
    initState();
    if (_upgraded) {
        QPointer<BxManagePage> self = this;
        // Puts the first load off until the event loop runs, after the constructor has returned.
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->refresh(), "BxManagePage.refresh");
        });
    }
}

BxManagePage::~BxManagePage()
{
    dispose();
}

// Creates the list page from top to bottom: bar, search box, then the area shared by the list, the
// hint and later the action panel. It ends with updateEmpty(), which needs the model and the hint
// to exist.
void BxManagePage::buildList()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *track = new bx_manage_page::SegmentTrack(page);
    auto *seg = new QHBoxLayout(track);
    seg->setContentsMargins(2, 2, 2, 2);
    seg->setSpacing(0);
    // The order here, in `ids` and in segment() must be the same, since segments are later found
    // by position.
    const QList<std::pair<BXFilterType, QString>> types { { BXFilterType::Not, S::baoxiao_not_short() },
        { BXFilterType::OnlyHas, S::baoxiao_ed_short() }, { BXFilterType::All, S::all() } };
    const char *ids[] = { "baoxiao_filter_not", "baoxiao_filter_has", "baoxiao_filter_all" };
    for (int i = 0; i < types.size(); ++i) {
        auto *s = new bx_manage_page::Segment(types[i].second, track);
        s->setSemantics(QString::fromLatin1(ids[i]), types[i].second);
        const BXFilterType t = types[i].first;
        s->setOnTap([this, t] { onFilterTypeChanged(t); });
        s->setChecked(t == _filterType);
        seg->addWidget(s);
        _segments << s;
    }
    SimpleBarActionOptions filter;
    filter.svgAsset = QStringLiteral("assets/icons/ic_appbar_filter.svg");
    filter.svgSize = 24;
    filter.semanticsIdentifier = QStringLiteral("baoxiao_choose_book");
    filter.semanticsLabel = S::title_choose_book();
    auto *bookAction = DVAppBar::buildSimpleBarAction(
        [this] { fireAndForget(_chooseBook(), "BxManagePage.book"); }, filter, page);
    DVAppBarOptions bar;
    bar.titleWidget = track;
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.actions = { bookAction };
    column->addWidget(DVAppBar::build(bar, page));

    // The kit's search box: the same rounded field, settling wait and clear
    // control as the bill search, with the filter toggle inside it.
    _keywordText = new TextEditingController(QString(), this);
    _subToggle = new bx_manage_page::SubToggle([this] { return _includeSub; });
    _subToggle->setSemantics(QStringLiteral("baoxiao_search_filter"), S::common_option());
    _subToggle->setOnTap([this] { fireAndForget(_showSearchFilter(), "BxManagePage.searchFilter"); });
    SearchWidgetInListOptions so;
    so.hint = UserApiConfigs::isTagEnabled() ? S::search_input_hint_tags() : S::bill_search_hint();
    so.margin = QMargins(12, 12, 12, 4);
    so.controller = _keywordText;
    // Goes through setKeyword(), so changing the search text also drops the picks.
    so.onChanged = [this](const QString &t) { setKeyword(t); };
    so.trailing = _subToggle;
    so.fieldIdentifier = QStringLiteral("baoxiao_search");
    auto *searchBox = new SearchWidgetInList(std::move(so), page);
    _search = searchBox->field();
    column->addWidget(searchBox);

    _listHost = new QWidget(page);
    auto *hostLayout = new QStackedLayout(_listHost);
    // Keeps the hint and the list visible together; the default mode would show one and hide the
    // other.
    hostLayout->setStackingMode(QStackedLayout::StackAll);
    _list = new QListView(_listHost);
    _list->setObjectName(QStringLiteral("baoxiao_list"));
    _model = new BillListModel(std::make_unique<RangeBillListMonth>(std::nullopt), this);
    _model->setCollapsible(true);
    // Changes a copy of the current options and sets it back, so the other row options stay as
    // they were.
    BillItemOptions rowOptions = _model->rowOptions();
    rowOptions.showDate = true;
    _model->setRowOptions(rowOptions);
    auto *proxy = new bx_manage_page::RowsProxy(this, this);
    proxy->setSourceModel(_model);
    // The view works with the proxy's indexes, so an index from the list must be mapped to the
    // source before its row is used on `_model`.
    _list->setModel(proxy);
    // A view does not own its delegate; the parent given here is what deletes it.
    _list->setItemDelegate(new bx_manage_page::MonthDelegate(this, _list));
    _list->installEventFilter(this);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setContentsMargins(12, 0, 12, 24);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) { onRowClicked(i); });
    _empty = new QLabel(_listHost);
    _empty->setObjectName(QStringLiteral("baoxiao_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    // The first widget added to the stack is the current one and lies on top, so without this the
    // hint would catch clicks meant for the list.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    hostLayout->addWidget(_empty);
    hostLayout->addWidget(_list);
    column->addWidget(_listHost, 1);
    _stack->addWidget(page);
    updateEmpty();
}

DVTappable *BxManagePage::segment(BXFilterType type) const
{
    // Positions follow the order in which buildList() adds the segments; value() gives null for a
    // position that has none.
    const int i = type == BXFilterType::Not ? 0 : type == BXFilterType::OnlyHas ? 1 : 2;
    return _segments.value(i);
}

// Each of these events reloads the whole list with the current filters, whatever data it carries,
// and leaves the selection alone.
EventMap BxManagePage::initEventBus()
{
    auto reload = [this](const QVariant &) { fireAndForget(refresh(), "BxManagePage.reload"); };
    return { { QStringLiteral("bill.baoxiao_change"), reload },
        { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.add"), reload } };
}

QCoro::Task<> BxManagePage::refresh()
{
    QPointer<BxManagePage> self = this;
    // Loads overlap (a keystroke, a filter, an event): only the latest shows.
    const quint64 request = ++_request;
    QList<Bill> bills = co_await _presenter.refresh(_filterType, _bookId, _keyword, _includeSub);
    // If requests 5 and 6 overlap and 5 answers last, it finds `_request` at 6 and is dropped, so
    // an older result can't replace a newer one. The pointer is tested first, because reading the
    // member needs a living page.
    if (!self || request != _request)
        co_return;
    onGetList(std::move(bills));
}

void BxManagePage::onGetList(QList<Bill> bills)
{
    // Kept before the list is moved into the model on its way out of this method;
    // toggleGroupSelect() picks from this copy.
    _bills = bills;
    _loaded = true;
    _model->refresh(std::move(bills));
    // Every month shows expanded after a load: note each bill's month.
    _monthOf.clear();
    // Relies on each header coming before its bills: rows A, 1, 2, B, 3 put bills 1 and 2 under A
    // and bill 3 under B.
    QString month;
    for (int r = 0; r < _model->rowCount(); ++r) {
        const BillListRow &row = _model->rowAt(r);
        if (row.group)
            month = row.group->getCollapseKey();
        else if (row.bill)
            _monthOf.insert(row.bill->id, month);
    }
    updateEmpty();
}

void BxManagePage::updateEmpty()
{
    // Until the first result arrives, an empty model means "not known yet", so the hint must not
    // claim there are no bills.
    if (!_loaded) {
        _empty->setText(QStringLiteral("…"));
        _empty->show();
        return;
    }
    if (_model->rowCount() > 0) {
        _empty->hide();
        return;
    }
    _empty->setText(_filterType == BXFilterType::Not ? S::common_no_baoxiao_not_bills()
            : _filterType == BXFilterType::OnlyHas   ? S::common_no_baoxiaoed_bills()
                                                     : S::common_no_baoxiao_bills());
    _empty->show();
}

// Shows a toast on refusal, so it suits a single tap. Picking a month tests the owner directly and
// skips such bills silently.
bool BxManagePage::checkCanSelect(const Bill &bill) const
{
    if (Bill::isOtherUserBill(&bill)) {
        toast(S::tip_can_not_baoxiao_others_bill());
        return false;
    }
    return true;
}

void BxManagePage::toggleBillSelect(const Bill &bill)
{
    if (!checkCanSelect(bill))
        return;
    // toggle() reports whether the bill is picked afterwards. A month with one of its bills
    // dropped is no longer wholly picked, so its tick goes too.
    const bool selected = _selection->toggle(bill);
    if (!selected)
        _selectedMonths.remove(monthKeyOf(bill));
    // The month's tick was removed after toggle() ran, so the rows are repainted once more here.
    static_cast<bx_manage_page::RowsProxy *>(_list->model())->refreshAll();
}

// Collects the bills from the last load through `_monthOf` and not from the visible rows, so a
// folded month can be picked too. Of three bills with one belonging to another member, two are
// picked.
void BxManagePage::toggleGroupSelect(const QString &monthKey, bool checked)
{
    QList<Bill> inMonth;
    for (const Bill &b : _bills)
        if (_monthOf.value(b.id) == monthKey && !Bill::isOtherUserBill(&b))
            inMonth << b;
    // The month's own mark is changed before its bills, so it is already right when the notifier's
    // handler repaints the rows.
    if (checked) {
        _selectedMonths.insert(monthKey);
        _selection->addAll(inMonth);
    } else {
        _selectedMonths.remove(monthKey);
        _selection->removeAll(inMonth);
    }
    static_cast<bx_manage_page::RowsProxy *>(_list->model())->refreshAll();
}

void BxManagePage::onRowClicked(const QModelIndex &index)
{
    const QModelIndex source = static_cast<QIdentityProxyModel *>(_list->model())->mapToSource(index);
    const BillListRow &row = _model->rowAt(source.row());
    // Month cards take their taps in the delegate, where the press point is known.
    if (row.bill && !row.group)
        toggleBillSelect(*row.bill);
}

// The shared way in for taps and keys. A bill row or an index that maps to nothing is ignored.
void BxManagePage::toggleMonthAt(const QModelIndex &index, bool select)
{
    const QModelIndex source = static_cast<QIdentityProxyModel *>(_list->model())->mapToSource(index);
    if (!source.isValid())
        return;
    const BillListRow &row = _model->rowAt(source.row());
    if (!row.group)
        return;
    setFocus();
    const QString key = row.group->getCollapseKey();
    // The new state is the opposite of the month's tick: a month with some bills picked one by one
    // but no tick of its own gets all of them.
    if (select)
        toggleGroupSelect(key, !_selectedMonths.contains(key));
    else
        _model->toggleCollapse(source.row());
}

// Handles each change of the selection, from wherever it comes. The panel is built when the first
// bill is picked, rebuilt while bills remain picked and removed with the last one.
void BxManagePage::onSelectionChanged()
{
    // Callers such as onCancel() clear just the bills; this keeps a month from staying ticked with
    // nothing picked.
    if (_selection->length() == 0)
        _selectedMonths.clear();
    const bool show = _selection->length() > 0;
    if (show && !_panel) {
        _panel = new BaoxiaoActionPanel([this] { return onCancel(); });
        _panelFrame = new BottomPanelWrapper(_panel, _listHost);
        // The form grows and shrinks (its image panel): the panel follows.
        _panel->installEventFilter(this);
        _panelFrame->show();
        // Slides up from one panel height below its place.
        _panelOffset = 1;
        QPointer<BxManagePage> self = this;
        // The slide can outlast the page, hence the guarded pointer. It can also outlast the
        // panel, in which case placePanel() finds no frame and returns.
        Animations::run(_panelFrame, 1, 0, 250, QEasingCurve::InOutCubic, [self](double v) {
            if (!self)
                return;
            self->_panelOffset = v;
            self->placePanel();
        });
    } else if (!show && _panel) {
        // Hiding takes the panel away at once.
        _panelFrame->hide();
        // Deleted later because this can run inside the panel's own callback: onCancel() clears
        // the selection and so ends up here. The pointers are cleared at once, so the next pick
        // builds a new panel.
        _panelFrame->deleteLater();
        _panelFrame = nullptr;
        _panel = nullptr;
    }
    if (_panel)
        _panel->rebuild();
    // Rebuilding can change the panel's height, so it is placed afterwards.
    placePanel();
    if (_list)
        static_cast<bx_manage_page::RowsProxy *>(_list->model())->refreshAll();
}

void BxManagePage::placePanel()
{
    if (!_panelFrame)
        return;
    // The height is capped at the host's. In a host 600 high, a panel of 200 has its top at 600
    // for offset 1, at 500 for 0.5 and at 400 for 0.
    const int h
        = std::min(_panel->sizeHint().height() + BottomPanelWrapper::kShadow / 2, _listHost->height());
    _panelFrame->setGeometry(
        0, _listHost->height() - h + int(std::lround(_panelOffset * h)), _listHost->width(), h);
    _panelFrame->raise();
}

// The panel's frame is in no layout, so it has to be moved by hand when the page changes size.
void BxManagePage::resizeEvent(QResizeEvent *)
{
    placePanel();
}

bool BxManagePage::eventFilter(QObject *watched, QEvent *event)
{
    // Keys on the list: Space picks the current month or bill, Enter folds a month.
    if (watched == _list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = _list->currentIndex();
        // Keys held with a modifier are left to the list's own handling.
        if (current.isValid() && key->modifiers() == Qt::NoModifier) {
            const bool month = current.data(bx_manage_page::kMonthRole).isValid();
            if (key->key() == Qt::Key_Space) {
                if (month)
                    toggleMonthAt(current, true);
                else
                    onRowClicked(current);
                // Taking the event keeps the list from handling Space a second time in its own
                // way.
                return true;
            }
            if (month && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                toggleMonthAt(current, false);
                return true;
            }
        }
    }
    // The filter sees the request before the panel does. Waiting for the next turn of the event
    // loop lets the panel lay itself out first, so its size hint is up to date.
    if (watched == _panel && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { placePanel(); });
    return QWidget::eventFilter(watched, event);
}

// Tapping the chosen segment again must not cost the user the selection, so an unchanged type
// returns early. A real change drops the picks, which were made in the list being left.
void BxManagePage::onFilterTypeChanged(BXFilterType type)
{
    if (type == _filterType)
        return;
    _selection->clear();
    _selectedMonths.clear();
    _filterType = type;
    // Sets all segments, so exactly one ends up checked.
    for (DVTappable *s : _segments)
        s->setChecked(s == segment(type));
    fireAndForget(refresh(), "BxManagePage.filter");
}

void BxManagePage::setBook(qint64 bookId)
{
    if (bookId == _bookId)
        return;
    _bookId = bookId;
    fireAndForget(refresh(), "BxManagePage.book");
}

void BxManagePage::setIncludeSubCategories(bool include)
{
    if (include == _includeSub)
        return;
    _includeSub = include;
    // The icon reads `_includeSub` while painting, so it needs a repaint to show the new tint.
    _subToggle->update();
    fireAndForget(refresh(), "BxManagePage.sub");
}

void BxManagePage::setKeyword(const QString &keyword)
{
    _selectedMonths.clear();
    _selection->clear();
    // The keyword is unset until the first call; from then on it holds a string, even when the
    // field has been emptied.
    _keyword = keyword;
    fireAndForget(refresh(), "BxManagePage.keyword");
}

QCoro::Task<bool> BxManagePage::onCancel()
{
    // A second confirmation while one cancellation runs would send it again.
    if (_cancelling)
        co_return false;
    _cancelling = true;
    QPointer<BxManagePage> self = this;
    // A copy of the picks at this moment, so ticks changed during the wait don't alter what is
    // sent.
    const QHash<qint64, Bill> picked = _selection->bills();
    const BxOutcome outcome = co_await _presenter.cancelBaoXiao(picked);
    // The request has finished even though the page is gone: the result is still returned, without
    // touching a member.
    if (!self)
        co_return outcome == BxOutcome::Stored;
    _cancelling = false;
    // After a local failure the server has cancelled them: the sync brings it.
    if (outcome != BxOutcome::Refused)
        _selection->clear();
    // True just for a stored result. A local failure clears the picks as success does, yet returns
    // false; a refusal keeps them for another try.
    co_return outcome == BxOutcome::Stored;
}

// A failed upgrade leaves the upgrade view showing.
void BxManagePage::onUpgraded(bool ok)
{
    if (!ok)
        return;
    _upgraded = true;
    _stack->setCurrentIndex(1);
    // The sync's end reloads too, but a sync that did not run sends nothing.
    fireAndForget(refresh(), "BxManagePage.upgraded");
}

QCoro::Task<> BxManagePage::_chooseBook()
{
    QPointer<BxManagePage> self = this;
    const std::optional<Book> picked = co_await ChooseBookSheetV2::pickOne(this, _bookId);
    // Closing the sheet without a pick leaves the book as it is.
    if (self && picked)
        setBook(picked->bookId);
}

QCoro::Task<> BxManagePage::_showSearchFilter()
{
    QPointer<BxManagePage> self = this;
    // 0 means no button was used, 1 include and 2 exclude; 0 leaves the setting unchanged. The
    // value is shared because the dialog's callbacks hold on to it beyond this coroutine's own
    // variables.
    auto choice = std::make_shared<int>(0);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.confirmText = S::search_include_sub_category();
    o.cancelText = S::search_exclude_sub_category();
    o.onConfirm = [choice] { *choice = 1; };
    o.onCancel = [choice] { *choice = 2; };
    co_await DVDialogV2::show(this, DVDialogV2::text(S::common_option(), S::common_option(), o));
    if (self && *choice != 0)
        setIncludeSubCategories(*choice == 1);
}

void BxManagePage::paintEvent(QPaintEvent *)
{
    // The list and its viewport are transparent, so this fill is the background seen behind the
    // rows.
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}
