/*
 * Lists the debts or loans of one status, with a painted summary card on top of the open ones. The
 * presenter loads the accounts and hands them to _updateList, which refills the page's AssetStat
 * and points the model at it; the delegate then paints straight from the model's accounts. Account
 * events and pull-to-refresh lead back to the same load. Status 0 is the working list with
 * sorting, help and an action bar; status 1 shows the finished accounts without them.
 */
#include "ui/asset/debtloan/debt_loan_home_page.h"

#include "asset/credit/asset_list_label.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/base/ui_base.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/row_click_list_view.h"
#include "utils/date_utils.h"

#include <QDebug>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace debt_home_detail {
// Card heights without the gap. sizeHint adds kGap to each, so the header row takes 132 pixels and
// an account row 76.
constexpr int kHeaderHeight = 120;
constexpr int kRowHeight = 64;
constexpr int kGap = 12;

QFont fontOf(double size, int weight)
{
    TextStyle t;
    t.size = size;
    t.weight = weight;
    return t.font();
}

// Reads accounts and totals through the model pointer and not through data(), using the index for
// its row number alone.
class DebtLoanRowDelegate : public QStyledItemDelegate {
public:
    DebtLoanRowDelegate(DebtLoanListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , _model(model)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Has to agree with the header test in paint, or the summary would be drawn into an
        // account row's height.
        const bool header = _model->hasHeader() && index.row() == 0;
        return { option.rect.width(), (header ? kHeaderHeight : kRowHeight) + kGap };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        // The view shares one painter among its rows, so each way out of this method must restore
        // it, the early returns included.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The gap lies above the card: in a 76 pixel row the card starts 12 down and is 64 high.
        const QRectF card = QRectF(option.rect).adjusted(12, kGap, -12, 0);
        p->setPen(Qt::NoPen);
        p->setBrush(theme.color(ColorRole::CardBgV2));
        p->drawRoundedRect(card, 10, 10);
        const QColor text = theme.color(ColorRole::PrimaryTextV2);
        const QColor sub = theme.color(ColorRole::SecondaryTextV2);
        const bool isDebt = _model->stype() == Asset::stypeDebt;
        if (_model->hasHeader() && index.row() == 0) {
            // The stat can be dereferenced here because rowCount gives no rows while it is null,
            // so no header is painted then.
            const DebtLoanSummary s = DebtLoanSummary::of(*_model->stat(), isDebt);
            const QRectF in = card.adjusted(16, 14, -16, -14);
            p->setPen(sub);
            p->setFont(fontOf(12, 400));
            // The texts leave 90 pixels on the right: 72 for the ring and 18 between them.
            p->drawText(QRectF(in.left(), in.top(), in.width() - 90, 18), Qt::AlignLeft | Qt::AlignVCenter,
                isDebt ? S::title_debtloan_left_pay_amount() : S::title_debtloan_left_get_amount());
            p->setPen(text);
            p->setFont(fontOf(22, 700));
            p->drawText(QRectF(in.left(), in.top() + 20, in.width() - 90, 34),
                Qt::AlignLeft | Qt::AlignVCenter, formatMoney(s.left));
            p->setPen(sub);
            p->setFont(fontOf(12, 400));
            const QString line = S::debtloan_summary_prefix() + u' ' + QString::number(s.count) + u' '
                + S::debtloan_summary_suffix() + QStringLiteral(", ")
                + (isDebt ? S::title_total_debt() : S::title_total_loan()) + u' ' + formatMoney(s.total);
            p->drawText(QRectF(in.left(), in.top() + 62, in.width() - 90, 18),
                Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(line, Qt::ElideRight, int(in.width() - 90)));
            const QColor ring = getBillColor(isDebt ? 0 : 1, theme.isDark());
            const QPointF c(in.right() - 36, card.center().y());
            const double width = Responsive::isMobile(QSizeF(option.rect.size())) ? 6 : 8;
            QColor back = ring;
            back.setAlphaF(0.15);
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(back, width * 0.55));
            // The radius is reduced by half the pen width so that the stroke stays within the 72
            // pixel box. With width 6 the circle has radius 33, and the arc's outer edge reaches
            // 36. The paler track is thinner but centred on the same circle.
            p->drawEllipse(c, 36 - width / 2, 36 - width / 2);
            p->setPen(QPen(ring, width, Qt::SolidLine, Qt::RoundCap));
            const double r = s.ratio();
            // Qt counts arc angles in sixteenths of a degree, from three o'clock and
            // counter-clockwise. 90 * 16 thus starts at the top and the minus sign runs clockwise:
            // a ratio of 0.25 spans -1440, a quarter turn. A ratio of 0 draws just the track.
            if (r > 0)
                p->drawArc(QRectF(c.x() - 36 + width / 2, c.y() - 36 + width / 2, 72 - width, 72 - width),
                    90 * 16, -int(std::lround(r * 360 * 16)));
            p->setPen(text);
            p->setFont(fontOf(10, 600));
            p->drawText(QRectF(c.x() - 36, c.y() - 10, 72, 20), Qt::AlignCenter, debtLoanRingText(r));
            p->restore();
            return;
        }
        // A row without an account keeps its empty card.
        const Asset *a = _model->accountAt(index.row());
        if (!a) {
            p->restore();
            return;
        }
        // In sorting mode the content reaches 12 pixels further right, which moves the handle
        // closer to the card's edge.
        const QRectF in = card.adjusted(16, 10, _model->sorting() ? -4 : -16, -10);
        const QString amount = debtLoanRowAmount(*a);
        p->setFont(fontOf(15, 600));
        // The amount is measured first, in its own font, because it is shown in full and the name
        // gets what is left. With 300 pixels inside and an amount 80 wide, the name has 300 - 80 -
        // 24 - 12 = 184 and is elided beyond that.
        const double amountW = p->fontMetrics().horizontalAdvance(amount);
        const double trail = 24;
        p->setPen(text);
        p->drawText(QRectF(in.right() - trail - amountW, in.top(), amountW, in.height()),
            Qt::AlignRight | Qt::AlignVCenter, amount);
        const double nameW = in.width() - amountW - trail - 12;
        p->setFont(fontOf(15, 500));
        const QString start = a->loanInfo && a->loanInfo->startdate ? *a->loanInfo->startdate : QString();
        // The second line holds the start date, the mark for accounts left out of the total, or
        // both. With neither, the name takes the full height and is centred; otherwise the two
        // lines share it 55 to 45.
        QString second = start.isEmpty() ? QString() : start + u' ';
        if (a->incount != 1)
            second += AssetListLabel::notInCount().text();
        const QRectF nameBox = second.isEmpty() ? QRectF(in.left(), in.top(), nameW, in.height())
                                                : QRectF(in.left(), in.top(), nameW, in.height() * 0.55);
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
            p->fontMetrics().elidedText(a->name, Qt::ElideRight, int(nameW)));
        if (!second.isEmpty()) {
            p->setPen(sub);
            p->setFont(fontOf(11, 400));
            p->drawText(QRectF(in.left(), in.top() + in.height() * 0.55, nameW, in.height() * 0.45),
                Qt::AlignLeft | Qt::AlignVCenter, second);
        }
        p->setPen(QPen(sub, 1.5));
        const QPointF c(in.right() - 8, in.center().y());
        // Three short bars serve as a handle while sorting; otherwise two strokes meeting at c
        // form an arrow pointing right.
        if (_model->sorting()) {
            for (int i = -1; i <= 1; ++i)
                p->drawLine(QPointF(c.x() - 7, c.y() + i * 5), QPointF(c.x() + 5, c.y() + i * 5));
        } else {
            p->drawLine(c + QPointF(-3, -5), c);
            p->drawLine(c + QPointF(-3, 5), c);
        }
        p->restore();
    }

private:
    DebtLoanListModel *_model;
};

} // namespace debt_home_detail

// The sign is dropped because the list holds one kind alone. Both the painted row and the text in
// data() use this, so they agree.
QString debtLoanRowAmount(const Asset &account)
{
    return formatMoney(std::fabs(account.getDebtLoanMoney()));
}

// Two decimals in every case: 0.3333 gives 33.33% and 1 gives 100.00%.
QString debtLoanRingText(double ratio)
{
    return QString::number(ratio * 100, 'f', 2) + u'%';
}

// Keeps the pointer and does not copy the stat, so the caller's AssetStat has to outlive its use
// here. A full reset is needed because header, kind and rows can all change together.
void DebtLoanListModel::set(const AssetStat *stat, bool withHeader, int stype, bool sorting)
{
    beginResetModel();
    _stat = stat;
    _withHeader = withHeader;
    _stype = stype;
    _sorting = sorting;
    endResetModel();
}

// Shifts by one when there is a header: row 0 becomes -1 and gives null, row 1 becomes the first
// account. The result belongs to the stat, so don't keep it across a refill.
const Asset *DebtLoanListModel::accountAt(int row) const
{
    if (!_stat)
        return nullptr;
    const int i = row - (_withHeader ? 1 : 0);
    if (i < 0 || i >= int(_stat->itemList.size()))
        return nullptr;
    return _stat->itemList[i].asset.get();
}

// The header counts just when there is at least one account: three accounts give four rows, none
// gives zero and not a lone header. A valid parent has no children, as Qt expects of a flat list.
int DebtLoanListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !_stat || _stat->itemList.empty())
        return 0;
    return int(_stat->itemList.size()) + (_withHeader ? 1 : 0);
}

// Serves the account id, and the name with its amount for display and accessibility. The header
// row has no account and answers with an empty value.
QVariant DebtLoanListModel::data(const QModelIndex &index, int role) const
{
    const Asset *a = accountAt(index.row());
    if (role == AssetIdRole)
        return a ? QVariant(a->assetId) : QVariant();
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return a ? a->name + u' ' + debtLoanRowAmount(*a) : QVariant();
    return {};
}

// Widgets come first, then the presenter's callback, then an empty _updateList, and the load last,
// so its result finds everything in place.
DebtLoanHomePage::DebtLoanHomePage(int stype, int status, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _stype(stype)
    , _status(status)
    , _presenter(new DebtLoanHomePresenterImpl(stype, status, this))
    , _model(new DebtLoanListModel(this))
{
    using namespace debt_home_detail;
    setObjectName(QStringLiteral("debt_loan_home_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Created before the app bar, which needs it as the area to scroll to the top.
    auto *list = new RowClickListView(this);
    _list = list;
    QPointer<DebtLoanHomePage> self = this;
    DVAppBarOptions bar;
    bar.title = title();
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    if (status == 0) {
        SimpleBarActionOptions sort;
        sort.title = S::common_sort();
        sort.semanticsIdentifier = QStringLiteral("debt_loan_sort");
        bar.actions << DVAppBar::buildSimpleBarAction(
            [self] {
                if (!self)
                    return;
                // The sort page opens as a sheet on a desktop-sized window; the window is measured
                // at tap time, as it may have been resized.
                const QWidget *w = self->window();
                NamedRoutes::push(Routes::kAssetSort,
                    { { QStringLiteral("type"), int(Asset::typeDebtLoan) },
                        { QStringLiteral("stype"), self->_stype },
                        { QStringLiteral("status"), self->_status },
                        { QStringLiteral("asSheet"),
                            Responsive::isDesktop(QSizeF(w ? w->size() : self->size())) } },
                    self);
            },
            sort);
        bar.actions << AssetHelpDoc::barButton(
            QStringLiteral("debt_loan_help"),
            [] { return AssetHelpDoc::pathUrl(QString::fromLatin1(AssetHelpDoc::kDebtGuidePath)); },
            S::title_user_guide());
    }
    col->addWidget(DVAppBar::build(bar, this));
    list->setObjectName(QStringLiteral("debt_loan_list"));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are as wide as the viewport, also once a scroll bar narrows it.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again on a resize. sizeHint takes its width from the view, so with the
    // default mode the cards would keep their old width.
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Room under the last row for the floating bar.
    list->setStyleSheet(status == 0
            ? QStringLiteral("QListView { background: transparent; padding-bottom: 104px; }")
            : QStringLiteral("QListView { background: transparent; padding-bottom: 64px; }"));
    list->setModel(_model);
    list->setItemDelegate(new DebtLoanRowDelegate(_model, list));
    // A tap on the header finds no account and does nothing. The account is copied into the
    // route's arguments, so the detail page does not depend on a pointer into the stat.
    list->onClick = [self](int row, QPoint) {
        if (!self)
            return;
        if (const Asset *a = self->_model->accountAt(row))
            NamedRoutes::push(
                Routes::kDebtAssetDetail, { { QStringLiteral("asset"), QVariant::fromValue(*a) } }, self);
    };
    col->addWidget(_list, 1);
    // Shares the column with the list at the same stretch; _updateList shows just one of the two.
    EmptyListHintOptions hint;
    hint.title = status == 1 ? S::empty_debtloan_finished() : S::empty_debtloan_list();
    _empty = new EmptyListHintWidget(hint, this);
    _empty->setObjectName(QStringLiteral("debt_loan_empty"));
    col->addWidget(_empty, 1);
    _empty->hide();

    DVRefreshIndicatorOptions pull;
    // Passes true so that the presenter can tell a pull from an automatic load.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_doRefresh(true);
    };
    new DVRefreshIndicator(_list, std::move(pull));

    // The finished list is opened from here as a second page of this class with status 1, which
    // gets no bar of its own.
    if (status == 0) {
        FloatingPillActionItemV2::Options add;
        add.label = S::title_add_new_debtloan();
        add.highlighted = true;
        add.semanticsIdentifier = QStringLiteral("debt_loan_add");
        add.onTap = [self] {
            if (self)
                NamedRoutes::push(Routes::kSubmitLoan, { { QStringLiteral("stype"), self->_stype } }, self);
        };
        FloatingPillActionItemV2::Options finished;
        finished.label = S::title_debtloan_finished();
        finished.semanticsIdentifier = QStringLiteral("debt_loan_finished");
        finished.onTap = [self] {
            if (self)
                NamedRoutes::push(Routes::kDebtLoanHome,
                    { { QStringLiteral("stype"), self->_stype }, { QStringLiteral("status"), 1 } }, self);
        };
        _bar = new FloatingPillActionBarV2(
            { new FloatingPillActionItemV2(add), new FloatingPillActionItemV2(finished) },
            QMargins(16, 8, 16, 24), this);
        _bar->setObjectName(QStringLiteral("debt_loan_bar"));
    }
    // The presenter calls back when a load is done, so the page is checked first. Set this before
    // the first load is queued.
    _presenter->updateList = [self](std::vector<Asset> list, DebtLoanHomePresenterImpl::Rates rates) {
        if (self)
            self->_updateList(std::move(list), std::move(rates));
    };
    // Gives the model its stat, kind and header flag before data arrives. Until then the page
    // shows the empty hint.
    _updateList({}, nullptr);
    initState();
    // Delayed to the event loop, so that a page has been shown or given a parent before _doRefresh
    // tests for that.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->autoRefresh();
        });
}

// Undoes initState while the members its handlers use still exist.
DebtLoanHomePage::~DebtLoanHomePage()
{
    dispose();
}

// The finished status wins over the kind, so debts and loans share one title there.
QString DebtLoanHomePage::title() const
{
    if (_status == 1)
        return S::title_debtloan_finished();
    return _stype == Asset::stypeDebt ? S::title_debt_list() : S::title_loan_list();
}

// Three events carry an account and go through onBroadcast. The fourth carries a kind as a number,
// and just the list of that kind reloads.
EventMap DebtLoanHomePage::initEventBus()
{
    QPointer<DebtLoanHomePage> self = this;
    const auto broadcast = [self](const QVariant &v) {
        if (self)
            self->onBroadcast(v);
    };
    return { { QStringLiteral("asset.submit"), broadcast }, { QStringLiteral("asset.delete"), broadcast },
        { QStringLiteral("asset.detail_change_single"), broadcast },
        { QStringLiteral("asset.refresh_debt_local"), [self](const QVariant &v) {
             if (self && v.toInt() == self->_stype)
                 self->autoRefresh();
         } } };
}

// Tests the payload's type first, as value() would turn another payload into a default Asset.
// Debts and loans share one account type, so a change to a loan also reloads the debt list.
void DebtLoanHomePage::onBroadcast(const QVariant &payload)
{
    if (payload.canConvert<Asset>() && payload.value<Asset>().type == Asset::typeDebtLoan)
        autoRefresh();
}

void DebtLoanHomePage::autoRefresh()
{
    fireAndForget(_doRefresh(false), "debt list refresh");
}

QCoro::Task<> DebtLoanHomePage::_doRefresh(bool byUser)
{
    // A page that is neither visible nor inside a parent counts as closed, and its load is skipped
    // with a warning. A hidden page with a parent still loads.
    if (!isVisible() && !parentWidget()) {
        qWarning() << "debt list: a load after the page closed";
        co_return;
    }
    co_await _presenter->loadList(byUser);
}

// Refills _assetStat in place, so pointers taken earlier from accountAt no longer hold. The model
// is then reset onto the same object.
void DebtLoanHomePage::_updateList(std::vector<Asset> accounts, DebtLoanHomePresenterImpl::Rates rates)
{
    AssetStat::Options o;
    o.sortByType = false;
    o.priceMap = std::move(rates);
    _assetStat.setAssetList(accounts, _status == 1 ? 1 : 0, true, false, o);
    // The summary header belongs to the open list alone; the finished list starts with an account
    // in row 0.
    _model->set(&_assetStat, _status == 0, _stype);
    const bool empty = _assetStat.itemList.empty();
    // Visibility follows the refilled stat, not the incoming accounts, since setAssetList also
    // gets the status and may keep fewer.
    _list->setVisible(!empty);
    _empty->setVisible(empty);
}

// The bar lies outside the layout, so each resize puts it back at the bottom edge and above the
// list. The finished list has none.
void DebtLoanHomePage::resizeEvent(QResizeEvent *)
{
    if (_bar) {
        const int h = _bar->sizeHint().height();
        _bar->setGeometry(0, height() - h, width(), h);
        _bar->raise();
    }
}

// The list's style sheet makes it transparent, so the page has to paint the background behind the
// cards.
void DebtLoanHomePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
