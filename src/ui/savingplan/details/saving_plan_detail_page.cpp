/*
 * Shows one saving plan with its card, its records and the actions on them. Loads go through the
 * presenter, which reports back to onGetData() or onLoadFailed(); the first sorts the entries,
 * fills the model and updates the card, header and empty hint. Two counters keyed by the plan's id
 * start reloads when they change. Tapping an entry opens either its details or the deposit page,
 * and deleting or cancelling runs through confirmation dialogs. The work is done in coroutines
 * that can outlast the page, so they hold a QPointer to it and test it after waiting.
 */
#include "ui/savingplan/details/saving_plan_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/savingplan/saving_detail_presenter_impl.h"
#include "core/savingplan/saving_plan_form.h"
#include "core/savingplan/saving_plan_providers.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/common/manage_dialogs.h"
#include "ui/navigator/named_routes.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/details/saving_entries_view.h"
#include "ui/savingplan/saving_plan_detail_header_card_v2.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using Style = SavingPlanStyle;

namespace {
// Decides between grid and list in the older look: these two modes show their entries as a list,
// the others as a grid of periods.
bool hasSchedule(SavingsMode mode)
{
    return mode != SavingsMode::random && mode != SavingsMode::custom;
}

// A labelled value of the record sheet: the label at the start, the value at the end.
QWidget *recordRow(const QString &label, QWidget *value, QWidget *row = nullptr)
{
    // A caller may pass its own widget to be filled as the row, as RemarkRow does with itself;
    // otherwise a new one is made. The widget must not have a layout yet, since one is installed
    // on it here.
    if (!row)
        row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(
        int(Style::itemPadding), int(Style::itemPadding), int(Style::itemPadding), int(Style::itemPadding));
    line->setSpacing(int(Style::itemPadding));
    auto *name = themedLabel(label, textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::SubtitleText));
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(value, 1);
    return row;
}

QLabel *valueLabel(const QString &text)
{
    auto *v = themedLabel(text, textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::MainText));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wrapping lets a long value grow downwards instead of widening the sheet.
    v->setWordWrap(true);
    return v;
}

// The remark row: a tap copies the remark.
class RemarkRow : public DVTappable {
public:
    RemarkRow(const QString &remark)
        : _remark(remark)
    {
        setSemantics(QStringLiteral("saving_record_remark"), S::remark());
        setFocusPolicy(Qt::StrongFocus);
        // The remark is captured by value, so the handler does not depend on the constructor's
        // argument, which is a reference.
        setOnTap([remark] {
            QApplication::clipboard()->setText(remark);
            toast(S::remark_has_copied());
        });
        auto *value = valueLabel(remark);
        value->setObjectName(QStringLiteral("saving_record_remark_text"));
        // A long remark takes the width and wraps; a short one sits at the end in its box.
        value->setSizePolicy(
            remark.size() > 20 ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Preferred);
        value->setContentsMargins(int(Style::modePaddingX), int(Style::modePaddingX),
            int(Style::modePaddingX), int(Style::modePaddingX));
        // Kept so that paintEvent() can draw the rounded background at the label's laid out
        // position. The label is a child widget and is painted later, on top of it.
        _box = value;
        recordRow(S::remark(), value, this);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Style::withAlpha(Style::current().hint, 0.1));
        p.drawRoundedRect(QRectF(_box->geometry()), Style::itemRadius, Style::itemRadius);
        // The painter is ended before the base class paints, because a widget can have just one
        // active painter at a time.
        p.end();
        DVTappable::paintEvent(e);
    }

private:
    QString _remark;
    QWidget *_box = nullptr;
};

// Asks a yes or no question and gives true only when the confirm button was pressed. Cancelling or
// dismissing the dialog leaves the flag at its initial false.
QCoro::Task<bool> confirmDialog(QWidget *context, QString message, QString routeName)
{
    // Shared between this coroutine and the button's handler, so the flag stays valid whichever of
    // them ends first.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2TextOptions o;
    o.cancelText = S::common_cancel();
    o.confirmText = S::common_confirm();
    o.isDanger = true;
    o.withCancel = true;
    o.dismissible = true;
    o.onConfirm = [confirmed] { *confirmed = true; };
    auto shown
        = DVDialogV2::show(context, DVDialogV2::text(message, S::common_tips(), std::move(o)), routeName);
    co_await std::move(shown);
    co_return *confirmed;
}
} // namespace

// ---- Sort button -------------------------------------------------------------

SavingSortButton::SavingSortButton(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("saving_plan_record_sort"), S::common_sort());
    setToolTip(S::common_sort());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Changes just the glyph; the order of the entries is kept and applied by the page, which has to
// call this whenever it flips its own flag.
void SavingSortButton::setDescending(bool descending)
{
    _descending = descending;
    update();
}

void SavingSortButton::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Style s = Style::current();
    const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
    p.setPen(QPen(s.text, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Three bars that shorten towards the smaller end, and an arrow beside them.
    const double x0 = box.left();
    for (int i = 0; i < 3; ++i) {
        const double y = box.top() + box.height() * (0.2 + 0.3 * i);
        // k ranks the bars from longest to shortest. Descending gives widths of 0.6, 0.45 and 0.3
        // of the box from top to bottom, ascending the reverse.
        const int k = _descending ? i : 2 - i;
        p.drawLine(QPointF(x0, y), QPointF(x0 + box.width() * (0.3 + 0.15 * (2 - k)), y));
    }
    const double ax = box.right() - box.width() * 0.12;
    p.drawLine(QPointF(ax, box.top()), QPointF(ax, box.bottom()));
    // The arrow points down for descending and up for ascending. dir turns the two head strokes
    // back from the tip into the shaft, so it has the opposite sense to the arrow.
    const double tipY = _descending ? box.bottom() : box.top();
    const double dir = _descending ? -1 : 1;
    p.drawLine(QPointF(ax, tipY), QPointF(ax - box.width() * 0.18, tipY + dir * box.height() * 0.25));
    p.drawLine(QPointF(ax, tipY), QPointF(ax + box.width() * 0.18, tipY + dir * box.height() * 0.25));
    p.end();
    DVTappable::paintEvent(e);
}

// ---- Page --------------------------------------------------------------------

SavingPlanDetailPage::SavingPlanDetailPage(SavingPlan plan, bool useV2Style, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _useV2(useV2Style)
    , _presenter(new SavingDetailPresenterImpl(this, this))
    , _model(new SavingEntryModel(this))
{
    setObjectName(QStringLiteral("saving_plan_detail_page"));
    setAccessibleName(S::saving_plan_transactions());
    // The handlers below capture this guarded pointer and test it, since a tap or timer may fire
    // after the page has gone.
    QPointer self = this;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("saving_plan_detail_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    _column = new QVBoxLayout(content);
    const int side = int(Style::sideMargin);
    _column->setContentsMargins(side, side, side, 0);
    _column->setSpacing(int(Style::rowGap));

    auto action = [](const char *svg, const QString &tip, const char *id, std::function<void()> tap) {
        SimpleBarActionOptions o;
        o.svgAsset = QString::fromLatin1(svg);
        o.tooltips = tip;
        o.semanticsIdentifier = QString::fromLatin1(id);
        return new DVAppBarAction(std::move(tap), o);
    };
    DVAppBarOptions bar;
    bar.title = S::saving_plan_transactions();
    bar.centerTitle = false;
    bar.scrollArea = _scroll;
    bar.tapScrollToTop = true;
    // The newer look's flexible plan deposits from its header card.
    if (!(_useV2 && _plan.mode == SavingsMode::custom))
        bar.actions << action(
            "assets/nav/add.svg", S::saving_plan_deposit(), "saving_plan_deposit_button", [self] {
                if (self)
                    self->openDepositPage();
            });
    bar.actions << action("assets/nav/more.svg", S::common_option(), "saving_plan_option_button", [self] {
        if (self)
            self->showOptionDialog();
    });
    outer->addWidget(DVAppBar::build(bar, this));
    outer->addWidget(_scroll, 1);

    // Called while the column is still empty; the card goes in at index 0 and later rows are
    // appended below it.
    buildTopCard();

    _headerRow = new QWidget(content);
    auto *head = new QHBoxLayout(_headerRow);
    head->setContentsMargins(0, 0, 0, 0);
    _header = themedLabel(QString(), textStyleOf(TextRole::BodyMedium, std::nullopt, 700),
        roleColor(ColorRole::MainText), _headerRow);
    _header->setObjectName(QStringLiteral("saving_plan_record_header"));
    head->addWidget(_header, 1);
    _sort = new SavingSortButton(_headerRow);
    _sort->setOnTap([self] {
        if (self)
            self->toggleSort();
    });
    head->addWidget(_sort);
    // Header row and empty hint both start hidden, and the loading indicator stands alone until
    // the first load has an outcome.
    _headerRow->hide();
    _column->addWidget(_headerRow);

    _empty = themedLabel(S::saving_transaction_empty(), textStyleOf(TextRole::BodyMedium),
        roleColor(ColorRole::Hint), content);
    _empty->setObjectName(QStringLiteral("saving_plan_records_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->hide();
    _column->addWidget(_empty);

    _loading = new ActivityIndicator(10, QColor(), content);
    _loading->setObjectName(QStringLiteral("saving_plan_detail_loading"));
    _column->addWidget(_loading, 0, Qt::AlignHCenter);

    _entries = new SavingEntriesView(_model, content);
    _entries->setAccessibleName(S::saving_transaction_record());
    _entries->setPlan(_plan);
    _entries->onActivated = [self](const SavingTransaction &t) {
        if (self)
            self->handleTransactionTap(t);
    };
    _column->addWidget(_entries);
    _footer = new QWidget(content);
    _column->addWidget(_footer);
    _column->addStretch(1);
    _scroll->setWidget(content);
    // Needs both the entries view and the footer, so it comes after they are created.
    layoutEntries();

    // Both signals reload the plan along with its entries and differ in the depositRefresh flag.
    // With the page as context object, the connections end when it is destroyed.
    connect(&refreshSavingDetailProvider(_plan.planid), &CounterProvider::changed, this,
        [this] { fireAndForget(loadData(false, true), "saving plan detail reload"); });
    connect(&savingDepositProvider(_plan.planid), &CounterProvider::changed, this,
        [this] { fireAndForget(loadData(true, true), "saving plan deposit reload"); });
    // Puts the first load off to the next turn of the event loop, so its callbacks cannot reach a
    // page that is still being built.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->loadData(), "saving plan detail load");
    });
}

SavingPlanDetailPage::~SavingPlanDetailPage()
{
    // Detaches the page first, so the presenter no longer has it as its view while the rest is
    // torn down.
    _presenter->setView(nullptr);
}

// Gives the column count and the width to height ratio of a cell. The checks run in order and the
// first match wins; a window that fits none of them gets 3 columns at 2.2.
std::pair<int, double> SavingPlanDetailPage::gridColumns(QSizeF window)
{
    if (Responsive::isSmallPhone(window))
        return { 2, 1.6 };
    if (Responsive::isDesktop(window))
        return { 8, 2.4 };
    if (Responsive::isTablet(window))
        return Responsive::isLandscape(window) ? std::pair { 6, 2.5 } : std::pair { 4, 2.8 };
    return { 3, 2.2 };
}

QString SavingPlanDetailPage::recordHeader(const SavingPlan &plan, const QList<SavingTransaction> &entries)
{
    if (plan.mode == SavingsMode::custom)
        return S::saving_transaction_record();
    // Planned periods are entries too, so the count of those with a record is set against the full
    // list: 3 deposits made out of 12 periods give "(3/12)". A custom plan has returned above with
    // the bare title.
    const auto recorded = std::count_if(
        entries.begin(), entries.end(), [](const SavingTransaction &t) { return t.hasRecord(); });
    return S::saving_transaction_record()
        + QStringLiteral(" (%1/%2)").arg(qsizetype(recorded)).arg(entries.size());
}

const QList<SavingTransaction> &SavingPlanDetailPage::entries() const
{
    return _model->entries();
}

void SavingPlanDetailPage::buildTopCard()
{
    // Runs at construction and again after each load. The newer card is built anew every time and
    // swapped in, while the older one is created once and then just given the new plan.
    QWidget *old = _topCard;
    QPointer self = this;
    if (_useV2) {
        auto onDeposit = _plan.mode == SavingsMode::custom ? std::function<void()>([self] {
            if (self)
                self->openDepositPage();
        })
                                                           : std::function<void()>();
        _topCard = new SavingPlanDetailHeaderCardV2(_plan, std::move(onDeposit));
    } else if (_card) {
        _card->setPlan(_plan);
        return;
    } else {
        _card = new SavingPlanItemWidget(_plan, {}, false);
        _topCard = _card;
    }
    _topCard->setObjectName(QStringLiteral("saving_plan_detail_card"));
    if (old) {
        // replaceWidget() hands back the layout item of the old card, which the caller must
        // delete. The card itself is a separate object and goes through deleteLater(), so a
        // handler of its own that is still running can finish.
        delete _column->replaceWidget(old, _topCard);
        old->deleteLater();
    } else {
        _column->insertWidget(0, _topCard);
    }
}

void SavingPlanDetailPage::layoutEntries()
{
    // The breakpoints look at the whole window rather than at this page, which may be narrower.
    const QSizeF window = QSizeF(this->window() ? this->window()->size() : size());
    if (_useV2) {
        _entries->setLook(SavingEntriesView::Look::V2Grid, 2, 2.8, 9);
    } else if (hasSchedule(_plan.mode)) {
        const auto [columns, ratio] = gridColumns(window);
        _entries->setLook(SavingEntriesView::Look::Grid, columns, ratio, Style::gridGap);
    } else {
        // The list look takes its row heights from the entries, so the column count, ratio and gap
        // passed here have no effect on it.
        _entries->setLook(SavingEntriesView::Look::List, 1, 1, 0);
    }
    const int footer = _useV2 ? 24 : int(Responsive::listFooterHeight(window, false));
    _footer->setFixedHeight(footer);
}

void SavingPlanDetailPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A resize can cross a breakpoint and change the columns. While it does not, setLook() returns
    // early and the entries are not laid out again.
    layoutEntries();
}

void SavingPlanDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(_useV2 ? ColorRole::PageBgV2 : ColorRole::Canvas));
}

QCoro::Task<> SavingPlanDetailPage::loadData(bool depositRefresh, bool loadPlan)
{
    QPointer self = this;
    // The result does not come back through this task: the presenter delivers it to onGetData() or
    // onLoadFailed().
    auto load = _presenter->loadData(_plan, depositRefresh, loadPlan);
    co_await std::move(load);
    // The page may have been closed during the wait, so the counter of finished loads is touched
    // only if it still exists.
    if (self)
        ++_loads;
}

void SavingPlanDetailPage::applySort(QList<SavingTransaction> &entries) const
{
    const bool down = _sortDescending;
    // A stable sort keeps entries with equal times in the order they came in, for both directions.
    // With A and B at time 5 and C at 9, descending gives C, A, B and ascending A, B, C.
    std::stable_sort(
        entries.begin(), entries.end(), [down](const SavingTransaction &a, const SavingTransaction &b) {
            return down ? a.time > b.time : a.time < b.time;
        });
}

void SavingPlanDetailPage::onGetData(SavingPlan plan, QList<SavingTransaction> entries)
{
    // Must be read before _plan is overwritten, or the two modes would always be equal.
    const bool modeChanged = plan.mode != _plan.mode;
    _plan = std::move(plan);
    // Sorting comes before the model takes the list, so a reload keeps the direction the user
    // chose and the view is reset once.
    applySort(entries);
    _entries->setPlan(_plan);
    _model->setEntries(std::move(entries));
    buildTopCard();
    // The mode decides between grid and list, so the look needs another pass only when it has
    // changed.
    if (modeChanged)
        layoutEntries();
    _loaded = true;
    _loading->hide();
    const bool any = _model->rowCount() > 0;
    // Reads the entries back from the model, because the local list has been moved from.
    _header->setText(recordHeader(_plan, _model->entries()));
    _headerRow->setVisible(any);
    _empty->setVisible(!any);
    _entries->setVisible(any);
}

void SavingPlanDetailPage::onLoadFailed(Failure)
{
    // The page keeps what it shows; a first load that failed shows the empty hint.
    if (_loaded)
        return;
    // Marks the first load as settled even though it failed, so later failures leave the page
    // alone. A later success goes through onGetData(), which hides the hint again if there are
    // entries.
    _loaded = true;
    _loading->hide();
    _empty->show();
}

void SavingPlanDetailPage::refreshDetailPage()
{
    fireAndForget(loadData(false, true), "saving plan detail refresh");
}

void SavingPlanDetailPage::showDepositLevelAlert(QString message)
{
    fireAndForget(DepositLevelConfettiWidget::showAlert(this, std::move(message)), "saving plan level alert");
}

void SavingPlanDetailPage::toggleSort()
{
    _sortDescending = !_sortDescending;
    _sort->setDescending(_sortDescending);
    // Works on a copy of the list already in memory, so no reload is needed. Handing it back
    // through setEntries() resets the model, which makes the view lay out and repaint.
    QList<SavingTransaction> entries = _model->entries();
    applySort(entries);
    _model->setEntries(std::move(entries));
}

void SavingPlanDetailPage::handleTransactionTap(const SavingTransaction &entry)
{
    // An entry with a record opens its details, from where it can be cancelled. One without is a
    // planned period and opens the deposit page for that period.
    if (entry.hasRecord())
        fireAndForget(showTransactionOptionDialog(entry), "saving record details");
    else
        openDepositPage(entry);
}

void SavingPlanDetailPage::openDepositPage(std::optional<SavingTransaction> planned)
{
    // The "transaction" argument is left out altogether when no period was chosen, as happens from
    // the add button.
    QVariantMap args { { QStringLiteral("plan"), QVariant::fromValue(_plan) } };
    if (planned)
        args.insert(QStringLiteral("transaction"), QVariant::fromValue(*planned));
    NamedRoutes::push(Routes::kSavingPlanDeposit, args, this);
}

// The entry is taken by value so that it lives in the coroutine. The tap passes a reference into
// the model's list, which a reload could replace while the sheet is open.
QCoro::Task<> SavingPlanDetailPage::showTransactionOptionDialog(SavingTransaction entry)
{
    QPointer self = this;
    const SavingPlan plan = _plan;
    // The sheet's button just sets this flag and closes the sheet; the question to the user
    // follows once the sheet has gone, so the two are not stacked.
    auto cancel = std::make_shared<bool>(false);
    SheetV2Options o;
    o.routeName = QStringLiteral("saving_record_sheet");
    auto shown = showSheetV2(
        this,
        [plan, entry, cancel]() -> QWidget * {
            auto *body = new QWidget;
            body->setObjectName(QStringLiteral("saving_record_details"));
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, int(Style::itemPadding));
            column->setSpacing(0);
            auto *amount
                = valueLabel(formatMoney(entry.amount, -1, CurrencyHelper::getCurrencySign(plan.currency)));
            amount->setObjectName(QStringLiteral("saving_record_amount"));
            // Caps the amount at three lines of its font, so a very long number cannot fill the
            // sheet.
            amount->setMaximumHeight(QFontMetrics(amount->font()).lineSpacing() * 3);
            column->addWidget(recordRow(S::saving_plan_deposit_amount(), amount));
            auto *time = valueLabel(time2Date(entry.time));
            time->setObjectName(QStringLiteral("saving_record_time"));
            column->addWidget(recordRow(S::saving_plan_deposit_time(), time));
            // A missing remark and one made of blanks both end up empty and get no row.
            const QString remark = entry.remark.value_or(QString()).trimmed();
            if (!remark.isEmpty())
                column->addWidget(new RemarkRow(remark));
            DVBottomSheetV2::Options sheet;
            sheet.title = S::common_details();
            sheet.child = body;
            auto *button = DVBtnV2::danger(S::saving_plan_deposit_cancel(), {});
            button->setObjectName(QStringLiteral("saving_record_cancel_button"));
            // The handler tests this guarded pointer, so closing is skipped if the button no
            // longer exists.
            QPointer<QWidget> held = button;
            button->setOnPressed([held, cancel] {
                *cancel = true;
                if (held)
                    closeRouteOf(held);
            });
            sheet.headerActions << button;
            return new DVBottomSheetV2(std::move(sheet));
        },
        o);
    co_await std::move(shown);
    // Reached however the sheet was closed; the flag tells the cancel button apart from a plain
    // dismissal.
    if (self && *cancel)
        co_await self->confirmCancelDeposit(std::move(entry));
}

QCoro::Task<bool> SavingPlanDetailPage::confirmCancelDeposit(SavingTransaction entry)
{
    QPointer self = this;
    auto ask = confirmDialog(
        this, S::saving_plan_deposit_cancel_confirm(), QStringLiteral("saving_cancel_confirm"));
    const bool confirmed = co_await std::move(ask);
    // Declining and losing the page during the question have the same result, false, and nothing
    // is cancelled.
    if (!self || !confirmed)
        co_return false;
    auto run = self->cancelDeposit(std::move(entry));
    co_return co_await std::move(run);
}

// Does the cancelling itself, without asking, under a loading note. The result is true only if the
// presenter reports success and the page still exists.
QCoro::Task<bool> SavingPlanDetailPage::cancelDeposit(SavingTransaction entry)
{
    QPointer self = this;
    LoadingNote loading(this);
    auto cancel = _presenter->cancelDeposit(std::move(entry));
    const bool done = co_await std::move(cancel);
    loading.close();
    co_return done &&self;
}

void SavingPlanDetailPage::showOptionDialog()
{
    QPointer self = this;
    QList<DVSimpleDialogOption *> options {
        manageOption(S::common_edit(), QStringLiteral("saving_plan_option_edit"),
            [self] {
                if (self)
                    self->openEditor();
            }),
        manageOption(
            S::common_delete(), QStringLiteral("saving_plan_option_delete"),
            [self] {
                if (self)
                    self->showDeleteOptionDialog();
            },
            true),
    };
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "saving plan options");
}

void SavingPlanDetailPage::showDeleteOptionDialog()
{
    QPointer self = this;
    // Builds the handler for either choice; bills says whether the plan's bills go too. The inner
    // lambda copies both values, so it stays valid after this method returns.
    auto remove = [self](bool bills) {
        return [self, bills] {
            if (self)
                fireAndForget(self->deletePlan(bills), "saving plan delete");
        };
    };
    QList<DVSimpleDialogOption *> options {
        manageOption(S::saving_plan_delete_without_bill(), QStringLiteral("saving_plan_delete_plain"),
            remove(false), true),
        manageOption(S::saving_plan_delete_with_bill(), QStringLiteral("saving_plan_delete_with_bills"),
            remove(true), true),
    };
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "saving plan delete options");
}

void SavingPlanDetailPage::openEditor()
{
    const RouteName route = SavingPlanForm::editorRoute(_plan.mode);
    // An empty route means that the plan's mode has no editor, so the user gets a short notice
    // instead of a page.
    if (route.isEmpty()) {
        toast(S::not_support());
        return;
    }
    NamedRoutes::push(route, { { QStringLiteral("plan"), QVariant::fromValue(_plan) } }, this);
}

QCoro::Task<> SavingPlanDetailPage::deletePlan(bool deleteBills)
{
    // A call made while a delete is running ends here. The flag is set after the question has been
    // answered, so declining does not block a later try.
    if (_deleting)
        co_return;
    QPointer self = this;
    // Bills go with the plan only after a second yes: they cannot be brought back.
    if (deleteBills) {
        auto ask = confirmDialog(
            this, S::saving_plan_delete_with_bill_confirm(), QStringLiteral("saving_delete_confirm"));
        const bool confirmed = co_await std::move(ask);
        if (!self || !confirmed)
            co_return;
    }
    _deleting = true;
    LoadingNote loading(this);
    auto remove = _presenter->deletePlan(_plan.planid, deleteBills);
    const bool done = co_await std::move(remove);
    loading.close();
    // After the wait the members may be gone, so the page is tested before the flag is written.
    if (!self)
        co_return;
    // Cleared after a failure as well, when the page stays open and the user can try again.
    _deleting = false;
    // The write has told the plan list; the page goes once the plan is gone.
    if (done)
        closeRouteOf(this);
}
