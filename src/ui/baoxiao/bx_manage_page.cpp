#include "ui/baoxiao/bx_manage_page.h"

#include "bean/billlist/range_bill_list_month.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/baoxiao/baoxiao_upgrade.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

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
    void refreshAll()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { BillListModel::RowRole });
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant v = QIdentityProxyModel::data(index, role);
        if (role != BillListModel::RowRole || !v.canConvert<BillRowData>())
            return v;
        BillRowData row = v.value<BillRowData>();
        if (row.isGroup) {
            auto *m = static_cast<BillListModel *>(sourceModel());
            const BillListRow &r = m->rowAt(mapToSource(index).row());
            const bool on = r.group && _page->selectedMonths().contains(r.group->getCollapseKey());
            row.title = (on ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + row.title;
            return QVariant::fromValue(row);
        }
        const std::optional<Bill> bill = billAtIndex(index);
        if (!bill)
            return v;
        row.prefix = BillRowPrefix::Check;
        row.checked = _page->selection().contains(bill->id);
        return QVariant::fromValue(row);
    }

private:
    BxManagePage *_page;
};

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
        QImage img = IconPixmapCache::instance().icon(
            QStringLiteral("assets/icons/ic_appbar_filter.svg"), QSize(int(20 * dpr), int(20 * dpr)), tint);
        img.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(6, 8), img);
    }

private:
    std::function<bool()> _on;
};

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
    _stack->addWidget(before);
    buildList();
    _stack->setCurrentIndex(_upgraded ? 1 : 0);
    connect(_selection.get(), &SelectBillNotifier::changed, this, [this] { onSelectionChanged(); });
    initState();
    if (_upgraded) {
        QPointer<BxManagePage> self = this;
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
    so.onChanged = [this](const QString &t) { setKeyword(t); };
    so.trailing = _subToggle;
    so.fieldIdentifier = QStringLiteral("baoxiao_search");
    auto *searchBox = new SearchWidgetInList(std::move(so), page);
    _search = searchBox->field();
    column->addWidget(searchBox);

    _listHost = new QWidget(page);
    auto *hostLayout = new QStackedLayout(_listHost);
    hostLayout->setStackingMode(QStackedLayout::StackAll);
    _list = new QListView(_listHost);
    _list->setObjectName(QStringLiteral("baoxiao_list"));
    _model = new BillListModel(std::make_unique<RangeBillListMonth>(std::nullopt), this);
    _model->setCollapsible(true);
    BillItemOptions rowOptions = _model->rowOptions();
    rowOptions.showDate = true;
    _model->setRowOptions(rowOptions);
    auto *proxy = new bx_manage_page::RowsProxy(this, this);
    proxy->setSourceModel(_model);
    _list->setModel(proxy);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setContentsMargins(12, 0, 12, 24);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) { onRowClicked(i); });
    _empty = new QLabel(_listHost);
    _empty->setObjectName(QStringLiteral("baoxiao_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    hostLayout->addWidget(_empty);
    hostLayout->addWidget(_list);
    column->addWidget(_listHost, 1);
    _stack->addWidget(page);
    updateEmpty();
}

DVTappable *BxManagePage::segment(BXFilterType type) const
{
    const int i = type == BXFilterType::Not ? 0 : type == BXFilterType::OnlyHas ? 1 : 2;
    return _segments.value(i);
}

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
    if (!self || request != _request)
        co_return;
    onGetList(std::move(bills));
}

void BxManagePage::onGetList(QList<Bill> bills)
{
    _bills = bills;
    _loaded = true;
    _model->refresh(std::move(bills));
    // Every month shows expanded after a load: note each bill's month.
    _monthOf.clear();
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
    const bool selected = _selection->toggle(bill);
    if (!selected)
        _selectedMonths.remove(monthKeyOf(bill));
    static_cast<bx_manage_page::RowsProxy *>(_list->model())->refreshAll();
}

void BxManagePage::toggleGroupSelect(const QString &monthKey, bool checked)
{
    QList<Bill> inMonth;
    for (const Bill &b : _bills)
        if (_monthOf.value(b.id) == monthKey && !Bill::isOtherUserBill(&b))
            inMonth << b;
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
    if (row.group) {
        // The check mark at the start picks the month; the rest folds it.
        const QRect r = _list->visualRect(index);
        const QPoint at = _list->viewport()->mapFromGlobal(QCursor::pos());
        const QString key = row.group->getCollapseKey();
        if (at.x() - r.left() < 48)
            toggleGroupSelect(key, !_selectedMonths.contains(key));
        else
            _model->toggleCollapse(source.row());
        return;
    }
    if (row.bill)
        toggleBillSelect(*row.bill);
}

void BxManagePage::onSelectionChanged()
{
    if (_selection->length() == 0)
        _selectedMonths.clear();
    const bool show = _selection->length() > 0;
    if (show && !_panel) {
        _panel = new BaoxiaoActionPanel([this] { return onCancel(); }, _listHost);
        _panel->show();
    } else if (!show && _panel) {
        _panel->deleteLater();
        _panel = nullptr;
    }
    if (_panel)
        _panel->rebuild();
    placePanel();
    if (_list)
        static_cast<bx_manage_page::RowsProxy *>(_list->model())->refreshAll();
}

void BxManagePage::placePanel()
{
    if (!_panel)
        return;
    const int h = std::min(_panel->sizeHint().height(), _listHost->height());
    _panel->setGeometry(0, _listHost->height() - h, _listHost->width(), h);
    _panel->raise();
}

void BxManagePage::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void BxManagePage::onFilterTypeChanged(BXFilterType type)
{
    if (type == _filterType)
        return;
    _selection->clear();
    _selectedMonths.clear();
    _filterType = type;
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
    _subToggle->update();
    fireAndForget(refresh(), "BxManagePage.sub");
}

void BxManagePage::setKeyword(const QString &keyword)
{
    _selectedMonths.clear();
    _selection->clear();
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
    const QHash<qint64, Bill> picked = _selection->bills();
    const BxOutcome outcome = co_await _presenter.cancelBaoXiao(picked);
    if (!self)
        co_return outcome == BxOutcome::Stored;
    _cancelling = false;
    // After a local failure the server has cancelled them: the sync brings it.
    if (outcome != BxOutcome::Refused)
        _selection->clear();
    co_return outcome == BxOutcome::Stored;
}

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
    if (self && picked)
        setBook(picked->bookId);
}

QCoro::Task<> BxManagePage::_showSearchFilter()
{
    QPointer<BxManagePage> self = this;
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
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}
