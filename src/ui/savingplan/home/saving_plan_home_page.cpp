/*
 * Shows saving plans as a list or grid of painted cards and lets the user open, reload, sort or
 * add one. A load starts on first show or when the provider signals a change: the local copy goes
 * into the model first, and the server follows if the presenter asks for it. Each load takes a new
 * number from a shared counter, so a result overtaken by a later load is dropped. New data passes
 * through one method that fills the model, toggles the empty hint and then recomputes the grid,
 * whose cell height depends on the plans. The delegate measures and paints from the same settings,
 * so cells fit their cards.
 */
#include "ui/savingplan/home/saving_plan_home_page.h"

#include "core/async/fire_and_forget.h"
#include "core/savingplan/saving_home_presenter.h"
#include "core/savingplan/saving_plan_form.h"
#include "core/savingplan/saving_plan_providers.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/named_routes.h"
#include "ui/savingplan/saving_plan_item_widget_v2.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kSide = 12;
constexpr double kKindCircle = 34;
constexpr double kKindIcon = 18;

// Example amounts of the introductions, in the user's own currency.
QString exampleMoney(double amount)
{
    // The sign is that of the base currency, because no plan exists yet whose own currency could
    // be used.
    return formatMoney(amount, -1, CurrencyHelper::getBaseCurrencySign());
}

QString customIntro()
{
    return S::saving_plan_custom_intro();
}
QString daily365Intro()
{
    // The total is the sum of deposits growing by 1 each day: 365 * 366 / 2 = 66795.
    return S::saving_plan_365_intro_amounts(exampleMoney(66795));
}
QString weekly52Intro()
{
    // The amounts are the first, second and last weekly deposit and their sum: 1 + 2 + ... + 52 =
    // 52 * 53 / 2 = 1378.
    return S::saving_plan_52_intro_amounts(
        exampleMoney(1), exampleMoney(2), exampleMoney(52), exampleMoney(1378));
}
QString reverseWeekly52Intro()
{
    // The same 52 deposits run downwards here, from 52 to 1, so the sum stays 1378.
    return S::saving_plan_52_reverse_intro_amounts(
        exampleMoney(52), exampleMoney(1), exampleMoney(1), exampleMoney(1378));
}
QString fixedAmountIntro()
{
    return S::saving_plan_fixed_amount_intro_amounts(exampleMoney(100), exampleMoney(1000));
}
QString fixed12Intro()
{
    // Twelve deposits of 100 make 1200; the 36-month text below follows the same rule with 3600.
    return S::saving_plan_12m_intro_amounts(exampleMoney(100), exampleMoney(1200));
}
QString fixed36Intro()
{
    return S::saving_plan_36m_intro_amounts(exampleMoney(100), exampleMoney(3600));
}

// Name and introduction are functions rather than strings: they run when a row is built, measured
// or painted, so language and currency are looked up then and not when the static table is set up.
struct PlanKind {
    SavingsMode mode;
    QString (*name)();
    QString (*intro)();
    const char *icon;
};

// The table order is the order of the rows in the sheet. A mode absent from this table, such as
// random, can't be chosen there.
const PlanKind kKinds[] = {
    { SavingsMode::custom, &S::saving_plan_custom, &customIntro, "assets/icons/saving_plan_custom.svg" },
    { SavingsMode::daily365, &S::saving_plan_365, &daily365Intro, "assets/icons/saving_plan_365.svg" },
    { SavingsMode::weekly52, &S::saving_plan_52, &weekly52Intro, "assets/icons/saving_plan_52w.svg" },
    { SavingsMode::reverseWeekly52, &S::saving_plan_52_reverse, &reverseWeekly52Intro,
        "assets/icons/saving_plan_52w_reverse.svg" },
    { SavingsMode::fixedAmount, &S::saving_plan_fixed_amount, &fixedAmountIntro,
        "assets/icons/saving_plan_fixed_amount.svg" },
    { SavingsMode::fixedAmount12, &S::saving_plan_12m, &fixed12Intro, "assets/icons/saving_plan_12m.svg" },
    { SavingsMode::fixedAmount36, &S::saving_plan_36m, &fixed36Intro, "assets/icons/saving_plan_36m.svg" },
};

// Measuring and painting both take their look from here. If the two used different looks, a card
// could outgrow the cell that was sized for it.
SavingPlanItemWidgetV2::Look cardLook()
{
    return {};
}

// One kind of the new-plan sheet: a coloured circle, the name and its introduction.
class PlanKindRow : public DVTappable {
public:
    // The row keeps its own copy of the kind, which is cheap because it holds just an enum and
    // pointers to static data.
    PlanKindRow(const PlanKind &kind, std::function<void()> onTap)
        : _kind(kind)
    {
        setSemantics(QStringLiteral("saving_plan_kind_") + savingsModeName(kind.mode), kind.name());
        setAccessibleDescription(kind.intro());
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
    }
    bool hasHeightForWidth() const override { return true; }
    // The height depends on how the introduction wraps at this width: 12 above, the title line, a
    // gap of 4, the wrapped text and 12 below, but at least 64. The paddings and the gap must
    // match those used in painting, or the last line gets cut off.
    int heightForWidth(int w) const override
    {
        const QRect text = textRect(w);
        QFont small = subtitleStyle().font();
        const int h = QFontMetrics(small).boundingRect(text, Qt::TextWordWrap, _kind.intro()).height();
        return std::max(64, 12 + QFontMetrics(titleStyle().font()).height() + 4 + h + 12);
    }
    QSize sizeHint() const override { return { 320, heightForWidth(320) }; }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = currentTheme();
        // The circle is centred vertically on the real row height, so it stays in the middle when
        // a long introduction makes the row taller.
        const QRectF circle(kSide, (height() - kKindCircle) / 2, kKindCircle, kKindCircle);
        p.setPen(Qt::NoPen);
        p.setBrush(SavingPlanStyle::kindHue(_kind.mode));
        p.drawEllipse(circle);
        const QRectF glyph(
            circle.center() - QPointF(kKindIcon / 2, kKindIcon / 2), QSizeF(kKindIcon, kKindIcon));
        // The icon is requested in device pixels and drawn into a logical rectangle, which keeps
        // it sharp: 18 units at a pixel ratio of 2 ask for 36 pixels.
        const QImage icon = IconPixmapCache::instance().icon(QString::fromLatin1(_kind.icon),
            (glyph.size() * devicePixelRatioF()).toSize(), t.color(ColorRole::OnAccentV2));
        if (!icon.isNull())
            p.drawImage(glyph, icon);
        const QRect text = textRect(width());
        p.setPen(t.color(ColorRole::PrimaryTextV2));
        p.drawText(text.adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, _kind.name());
        // The introduction starts below one title line plus the same gap of 4 that heightForWidth
        // counts.
        const int titleH = QFontMetrics(titleStyle().font()).height() + 4;
        p.setFont(subtitleStyle().font());
        p.setPen(t.color(ColorRole::SecondaryTextV2));
        p.drawText(text.adjusted(0, titleH, 0, 0), Qt::AlignLeft | Qt::TextWordWrap, _kind.intro());
        // The base class paints last, so whatever it draws lies over the row's own content.
        DVTappable::paintEvent(e);
    }

private:
    static TextStyle titleStyle() { return textStyleOf(TextRole::BodyLarge); }
    static TextStyle subtitleStyle()
    {
        TextStyle s = textStyleOf(TextRole::BodySmall);
        // One step smaller than the theme's small text. A size of zero or less means none is set,
        // and 12 is used.
        s.size = s.size > 0 ? s.size - 1 : 12;
        return s;
    }
    // The text column starts right of the circle: 12 + 34 + 12 = 58. A row 320 wide leaves 320 -
    // 58 - 12 = 250 for text, and a very narrow one still gets 40. The height of 1000 is just room
    // to wrap into, not the height of the row.
    QRect textRect(int w) const
    {
        const int left = kSide + int(kKindCircle) + kSide;
        return QRect(left, 12, std::max(40, w - left - kSide), 1000);
    }
    PlanKind _kind;
};
// The empty hint names the add button by its picture: the "➕" of the text
// is drawn as the app bar's own plus icon, in the hint's colour, since
// fonts draw that sign as a boxed cross or not at all.
class PlusHintLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // This replaces the label's own painting completely, so centring, wrapping and colour are set
    // up again on the text document instead of coming from the label's properties.
    void paintEvent(QPaintEvent *) override
    {
        const QColor ink = currentTheme().color(ColorRole::Hint);
        // The picture scales with the font: a line height of 20 gives a glyph of 18, rendered at
        // 36 pixels when the pixel ratio is 2.
        const double glyph = QFontMetricsF(font()).height() * 0.9;
        const qreal dpr = devicePixelRatioF();
        QImage plus = IconPixmapCache::instance().icon(
            QStringLiteral("assets/nav/add.svg"), QSizeF(glyph * dpr, glyph * dpr).toSize(), ink);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc.setDefaultTextOption(option);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("plus")), plus);
        const QString image
            = QStringLiteral("<img src=\"plus\" width=\"%1\" height=\"%1\" style=\"vertical-align: middle\">")
                  .arg(qRound(glyph));
        // Escaping has to come before the line breaks and the picture are put in; done afterwards,
        // it would turn those tags into visible text.
        QString html = text().toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>"));
        html.replace(QStringLiteral("➕"), image);
        doc.setHtml(QStringLiteral("<div style=\"color:%1\">%2</div>").arg(ink.name(), html));
        doc.setTextWidth(width());
        QPainter p(this);
        // Centres the text vertically. Text taller than the label gets an offset of 0, so it
        // begins at the top instead of losing its first lines.
        p.translate(0, std::max(0.0, (height() - doc.size().height()) / 2));
        doc.drawContents(&p);
    }
};
} // namespace

// The whole list is swapped inside a model reset, so attached views drop their old indexes, and
// with them the current item and selection.
void SavingPlanListModel::setPlans(QList<SavingPlan> plans)
{
    beginResetModel();
    _plans = std::move(plans);
    endResetModel();
}

int SavingPlanListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(_plans.size());
}

QVariant SavingPlanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _plans.size())
        return {};
    const SavingPlan &plan = _plans[index.row()];
    if (role == PlanRole)
        return QVariant::fromValue(plan);
    // The name serves as plain text for whoever asks the model without knowing PlanRole, such as
    // screen readers and the view's keyboard search.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return plan.name;
    return {};
}

// The cell is inset by half of kGap on each side, so neighbouring cards end up a full gap of 10
// apart. The card is therefore 10 smaller than its cell both ways, which is why sizeHint and the
// grid take kGap off the width and add it to the height.
void SavingPlanCardDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SavingPlan plan = index.data(SavingPlanListModel::PlanRole).value<SavingPlan>();
    const QRectF card = QRectF(option.rect).adjusted(kGap / 2.0, kGap / 2.0, -kGap / 2.0, -kGap / 2.0);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    if (_v2) {
        p->setBrush(currentTheme().color(ColorRole::CardBgV2));
        p->drawRoundedRect(card, OptionRowStyles::kGroupCorner * 1.5, OptionRowStyles::kGroupCorner * 1.5);
        SavingPlanItemWidgetV2::paintCard(*p, card, plan, cardLook(), true);
    } else {
        SavingPlanItemWidget::paintBackground(*p, card);
        SavingPlanItemWidget::paintCard(*p, card, plan, _inGrid);
    }
    if (option.state & QStyle::State_HasFocus) {
        // A pen 2 wide spreads 1 to either side of its path, so the ring is pulled in by 1 to stay
        // inside the card.
        p->setPen(QPen(currentTheme().color(ColorRole::Secondary), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(1, 1, -1, -1), OptionRowStyles::kGroupCorner * 1.5,
            OptionRowStyles::kGroupCorner * 1.5);
    }
    p->restore();
}

QSize SavingPlanCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SavingPlan plan = index.data(SavingPlanListModel::PlanRole).value<SavingPlan>();
    // Before the view has a width, the height is worked out as if the row were 360 wide, giving a
    // card of 350. The returned width is still the real one.
    const int w = option.rect.width() > 0 ? option.rect.width() : 360;
    return { option.rect.width(), cardHeight(plan, w - kGap) + kGap };
}

// Takes the width of the card, not of the cell: callers subtract kGap first and add it to the
// result. Heights are rounded up, so 87.2 becomes 88 and no fraction is clipped. The V2 card's
// height doesn't depend on the width or the grid setting.
int SavingPlanCardDelegate::cardHeight(const SavingPlan &plan, int width) const
{
    if (_v2)
        return int(std::ceil(SavingPlanItemWidgetV2::cardHeight(plan, cardLook(), true)));
    return int(std::ceil(SavingPlanItemWidget::cardHeight(plan, width, _inGrid)));
}

SavingPlanHomePage::SavingPlanHomePage(bool useV2Style, QWidget *parent)
    : QWidget(parent)
    , _useV2(useV2Style)
    , _presenter(new SavingHomePresenter(this))
    , _model(new SavingPlanListModel(this))
{
    setObjectName(QStringLiteral("saving_plan_home_page"));
    // Callbacks handed to other objects capture this guarded pointer and test it, so one that
    // fires after the page is gone does nothing.
    QPointer self = this;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("saving_plan_list"));
    _list->setAccessibleName(S::saving_plan());
    _list->setFrameShape(QFrame::NoFrame);
    _list->setModel(_model);
    _delegate = new SavingPlanCardDelegate(_list, useV2Style);
    _list->setItemDelegate(_delegate);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setResizeMode(QListView::Adjust);
    _list->setSpacing(0);
    _list->setContentsMargins(kSide / 2, kSide / 2, kSide / 2, kSide / 2);
    // View and viewport stay unfilled so that the page colour drawn in paintEvent shows between
    // the cards.
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    connect(_list, &QListView::activated, this, [this](const QModelIndex &i) {
        openPlan(i.data(SavingPlanListModel::PlanRole).value<SavingPlan>());
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        openPlan(i.data(SavingPlanListModel::PlanRole).value<SavingPlan>());
    });

    auto iconAction
        = [](const QString &svg, const QString &tooltip, const char *id, std::function<void()> tap) {
              SimpleBarActionOptions o;
              o.svgAsset = svg;
              o.tooltips = tooltip;
              o.semanticsIdentifier = QString::fromLatin1(id);
              return new DVAppBarAction(std::move(tap), o);
          };
    _refresh = new DVRefreshAppBarButton(
        [self] {
            // The flag is tested by the callers, not within onRefresh, so a new way to start a
            // refresh needs the same test or two could overlap.
            if (self && !self->_refreshing)
                fireAndForget(self->onRefresh(), "saving plans refresh");
        },
        QStringLiteral("saving_plan_refresh_button"));
    auto addAction = [](std::function<void()> tap) {
        SimpleBarActionOptions o;
        o.svgAsset = QStringLiteral("assets/nav/add.svg");
        o.tooltips = S::saving_plan_add();
        o.semanticsIdentifier = QStringLiteral("saving_plan_add_button");
        return new DVAppBarAction(std::move(tap), o);
    };
    DVAppBarOptions bar;
    bar.title = S::saving_plan();
    bar.centerTitle = !Responsive::isMobile(QSizeF(size()));
    bar.scrollArea = _list;
    bar.tapScrollToTop = true;
    bar.actions = { _refresh, addAction([self] {
                       if (self)
                           self->startAddPlan();
                   }),
        iconAction(
            QStringLiteral("assets/nav/sort.svg"), S::common_sort(), "saving_plan_sort_button", [self] {
                if (self)
                    self->openSortPage();
            }) };
    outer->addWidget(DVAppBar::build(bar, this));
    // A server load that failed says so here, with Try again, not in a toast.
    _failed = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Read);
    _failed->setRetry([self] {
        if (self && !self->_refreshing)
            fireAndForget(self->onRefresh(), "saving plans retry");
    });
    outer->addWidget(_failed);
    outer->addWidget(_list, 1);
    DVRefreshIndicatorOptions pull;
    // The load is awaited here rather than detached, so the returned task ends when the refresh
    // does. If one is already running, it ends at once.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self && !self->_refreshing)
            co_await self->onRefresh();
    };
    new DVRefreshIndicator(_list, std::move(pull));

    // The hint is in no layout: it floats over the list, and resizeEvent gives it its place. It
    // starts hidden so that it doesn't show before the first data arrives.
    _empty = new PlusHintLabel(this);
    _empty->setObjectName(QStringLiteral("saving_plan_empty_hint"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setText(S::saving_plan_empty() + QStringLiteral("\n\n") + S::saving_plan_empty_hint());
    _empty->setFont(textStyleOf(TextRole::BodyMedium).font());
    _empty->hide();

    // A signal from this provider reloads from the local copy first, whether or not a refresh is
    // running; the load counter settles which result counts.
    connect(&refreshSavingHomeProvider(), &CounterProvider::changed, this,
        [this] { fireAndForget(autoLoad(), "saving plans reload"); });
}

void SavingPlanHomePage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Just the first show loads. Coming back to the page later doesn't, so changes made elsewhere
    // reach it through the provider or a refresh.
    if (_started)
        return;
    _started = true;
    fireAndForget(autoLoad(), "saving plans load");
}

void SavingPlanHomePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

void SavingPlanHomePage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutColumns();
    const QRect area = _list->geometry();
    _empty->setGeometry(area.adjusted(24, 0, -24, 0));
}

// Picks 1 column on mobile, 3 on desktop and 2 in between, judged by the top-level window rather
// than the page. It must run again after a resize and after new data, since the grid's cell size
// follows from both.
void SavingPlanHomePage::layoutColumns()
{
    const QSizeF window = QSizeF(this->window() ? this->window()->size() : size());
    _columns = Responsive::isMobile(window) ? 1 : Responsive::isDesktop(window) ? 3 : 2;
    _delegate->setInGrid(_columns > 1);
    // A grid keeps its scroll bar, so its viewport (and with it the row's share) never changes width.
    _list->setVerticalScrollBarPolicy(_columns == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    if (_columns == 1) {
        _list->setViewMode(QListView::ListMode);
        // An empty size switches the grid off, so rows are sized by the delegate's sizeHint again.
        _list->setGridSize(QSize());
        return;
    }
    _list->setViewMode(QListView::IconMode);
    _list->setMovement(QListView::Static);
    _list->setWrapping(true);
    _list->setFlow(QListView::LeftToRight);
    _list->setUniformItemSizes(true);
    // Short of the even share: the view wraps a row that fills it exactly.
    const int width = (_list->viewport()->width() - 1) / _columns;
    int height = 0;
    // Grid cells share one size, so the tallest card sets the height for all of them. With no
    // plans, or only low cards, it is 120.
    for (const SavingPlan &plan : _model->plans())
        height = std::max(height,
            _delegate->cardHeight(plan, width - SavingPlanCardDelegate::kGap) + SavingPlanCardDelegate::kGap);
    _list->setGridSize(QSize(width, std::max(height, 120)));
}

// The order matters: the model is filled first because both the hint and the grid height are
// derived from it. A non-final call shows data while a server load is still to come, and leaves
// _hasLoaded as it was.
void SavingPlanHomePage::onGetData(QList<SavingPlan> plans, bool final)
{
    _model->setPlans(std::move(plans));
    _empty->setVisible(_model->rowCount() == 0);
    _empty->raise();
    layoutColumns();
    if (final)
        _hasLoaded = true;
}

QCoro::Task<> SavingPlanHomePage::autoLoad()
{
    QPointer self = this;
    // Remembers which load this is. If another starts during the wait, say number 2 while this is
    // number 1, the numbers differ on return and this one leaves without touching the page.
    const int serial = ++_serial;
    const Result<QList<SavingPlan>> local = co_await _presenter->loadLocal();
    if (!self || serial != _serial)
        co_return;
    // A failed local read counts as empty when deciding about the server, but unlike a truly empty
    // table it doesn't clear the list.
    const bool empty = !local || local.value().isEmpty();
    const bool server = SavingHomePresenter::needsServer(empty);
    // An empty table clears the list too: the last plan deleted leaves at once.
    if (local)
        onGetData(local.value(), !server);
    // loadFromApi takes a number of its own, which makes the one held here stale. Nothing after
    // this call may rely on it.
    if (server)
        co_await loadFromApi();
}

QCoro::Task<> SavingPlanHomePage::loadFromApi()
{
    QPointer self = this;
    const int serial = ++_serial;
    auto call = ServerUnreachableNotice::post([&] { return _presenter->loadFromServer(); });
    const Result<QList<SavingPlan>> fetched = co_await std::move(call);
    // A cancelled or overtaken load leaves before the notice is touched, so it neither reports a
    // failure nor replaces newer plans.
    if (!self || serial != _serial || fetched.cancelled())
        co_return;
    _failed->showAfterLoad(fetched);
    // On failure the plans already on screen stay, and _hasLoaded doesn't change.
    if (!fetched)
        co_return;
    onGetData(fetched.value(), true);
}

QCoro::Task<> SavingPlanHomePage::onRefresh()
{
    QPointer self = this;
    _refreshing = true;
    _refresh->startRefresh();
    // Once a final result has been shown, a refresh goes straight to the server. Before that it
    // takes the full path, so the local plans appear while the server is asked.
    if (_hasLoaded)
        co_await loadFromApi();
    else
        co_await autoLoad();
    // The button comes back after every completed refresh, a failed one included.
    if (!self)
        co_return;
    _refreshing = false;
    _refresh->stopRefresh();
}

void SavingPlanHomePage::openSortPage()
{
    // At desktop widths it opens in its sheet form, shown there as a dialog.
    const bool desktop = Responsive::isDesktop(QSizeF(window() ? window()->size() : size()));
    NamedRoutes::push(Routes::kSavingPlanSort, { { QStringLiteral("inSheet"), desktop } }, this);
}

void SavingPlanHomePage::openPlan(const SavingPlan &plan)
{
    // The plan travels by value inside the variant, so the detail page doesn't depend on this
    // model, which the next load replaces.
    NamedRoutes::push(Routes::kSavingPlanDetail,
        { { QStringLiteral("plan"), QVariant::fromValue(plan) }, { QStringLiteral("useV2Style"), _useV2 } },
        this);
}

namespace {
// Builder and options are taken by value so that they live in the coroutine's frame; references
// could dangle once startAddPlan has returned and the sheet is still open.
QCoro::Task<> openKindSheet(QWidget *context, std::function<QWidget *()> builder, SheetV2Options o)
{
    co_await showSheetV2(context, std::move(builder), std::move(o));
}
} // namespace

void SavingPlanHomePage::startAddPlan()
{
    QPointer self = this;
    SheetV2Options o;
    o.isOverHalf = true;
    o.minHeightFactor = 0.72;
    o.routeName = QStringLiteral("saving_plan_kind_sheet");
    fireAndForget(openKindSheet(
                      this,
                      [self]() -> QWidget * {
                          auto *sheet = new QWidget;
                          sheet->setObjectName(QStringLiteral("saving_plan_kind_sheet"));
                          auto *column = new QVBoxLayout(sheet);
                          column->setContentsMargins(0, kSide, 0, kSide);
                          column->setSpacing(0);
                          auto *title = new QLabel(S::saving_plan_choose_mode());
                          title->setObjectName(QStringLiteral("saving_plan_kind_sheet_title"));
                          title->setAlignment(Qt::AlignCenter);
                          title->setFont(textStyleOf(TextRole::TitleMedium).font());
                          column->addWidget(title);
                          // The tap handler watches sheet and page separately, since either may be
                          // gone when it runs. The sheet is closed before the editor is pushed, so
                          // the editor opens from the page and not on top of the sheet.
                          QPointer<QWidget> held = sheet;
                          for (const PlanKind &kind : kKinds) {
                              const SavingsMode mode = kind.mode;
                              column->addWidget(new PlanKindRow(kind, [self, held, mode] {
                                  if (held)
                                      closeRouteOf(held);
                                  if (self)
                                      NamedRoutes::push(SavingPlanForm::editorRoute(mode),
                                          { { QStringLiteral("mode"), savingsModeName(mode) } }, self);
                              }));
                          }
                          column->addStretch(1);
                          return sheet;
                      },
                      o),
        "saving plan kinds");
}
