/*
 * Lets the user drag saving plans into a new order and writes that order back. _plans holds the
 * order on screen, and the item model is rebuilt from it after the load and after each move.
 * _changed and _saving together drive the save action and guard moves and saves. Loading and
 * saving are coroutines that may outlive the page, so both check a guarded pointer after waiting.
 * A successful save closes the page, while a failed one keeps the order for another try.
 */
#include "ui/savingplan/sort/saving_plan_sort_page.h"

#include "core/savingplan/saving_home_presenter.h"
#include "core/savingplan/saving_plan_figures.h"
#include "core/savingplan/saving_plan_writes.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/common/sort/sort_page_scaffold.h"
#include "ui/common/sort/sort_rows_view.h"
#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "utils/date_utils.h"

#include <QPainter>

#include <QPointer>
#include <QStandardItemModel>
#include <algorithm>

using Style = SavingPlanStyle;

namespace {
constexpr int kSortPlanRole = Qt::UserRole + 1;
constexpr double kHandle = 24;
} // namespace

// With 500 saved of 2000 this gives both amounts with a slash between them; with nothing saved,
// just the total.
QString SavingPlanSortWidget::amountText(const SavingPlan &plan)
{
    const QString total = formatMoney(SavingPlanFigures::totalAmount(plan));
    if (plan.savedAmount > 0)
        return formatMoney(plan.savedAmount) + QStringLiteral("/") + total;
    return total;
}

void SavingPlanSortWidget::paint(QPainter &p, const QRectF &row, const SavingPlan &plan)
{
    const Style s = Style::current();
    // The row includes the gap to the next one: of its 84, the card takes 72 and the lower 12 stay
    // bare.
    const QRectF card = row.adjusted(0, 0, 0, -Style::sortRowBelow);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.card);
    p.drawRoundedRect(card, Style::itemRadius, Style::itemRadius);
    const QRectF in = card.adjusted(Style::itemPadding, 0, -Style::itemPadding, 0);
    const QRectF icon(in.left(), card.center().y() - Style::sortIcon / 2, Style::sortIcon, Style::sortIcon);
    SavingPlanCardParts::paintIcon(p, icon, Style::cardIconContent, plan, currentTheme());
    const QRectF handle(in.right() - kHandle, card.center().y() - kHandle / 2, kHandle, kHandle);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage grip = IconPixmapCache::instance().icon(
        QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), (handle.size() * dpr).toSize(), s.hint);
    if (!grip.isNull())
        p.drawImage(handle, grip);
    // The amounts take what they need at the end; the name gets the rest.
    const QFontMetricsF sm(s.smallFont());
    const QString amounts = amountText(plan);
    // Every row's bar is as wide, however long its amounts.
    const double amountWidth = std::min(
        std::max(sm.horizontalAdvance(amounts) + 1, in.width() * Style::sortAmountShare), in.width() / 2);
    const double amountRight = handle.left() - Style::itemPadding;
    const QRectF amountBox(amountRight - amountWidth, card.top(), amountWidth, card.height());
    const double textLeft = icon.right() + Style::itemPadding;
    const double textWidth = std::max(0.0, amountBox.left() - Style::itemPadding - textLeft);
    const QFontMetricsF nm(s.nameFont());
    const std::optional<QString> range = SavingPlanFigures::dateRange(plan);
    // Without a date range the block is the name alone, which then sits at the card's vertical
    // centre.
    const double block = nm.height() + (range ? sm.height() : 0);
    double y = card.center().y() - block / 2;
    p.setFont(s.nameFont());
    p.setPen(s.text);
    p.drawText(QRectF(textLeft, y, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(plan.name, Qt::ElideRight, textWidth));
    y += nm.height();
    p.setFont(s.smallFont());
    if (range) {
        p.setPen(s.hint);
        p.drawText(QRectF(textLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(*range, Qt::ElideRight, textWidth));
    }
    // Text, gap and bar are centred as one block: the small font's height plus 5 plus 6.
    const double amountsTop = card.center().y() - (sm.height() + Style::rowGap / 2 + Style::barThickness) / 2;
    p.setPen(s.text);
    // Shortened from the left, so the end of the text, the total, is what survives.
    p.drawText(QRectF(amountBox.left(), amountsTop, amountBox.width(), sm.height()),
        Qt::AlignRight | Qt::AlignVCenter, sm.elidedText(amounts, Qt::ElideLeft, amountBox.width()));
    const QRectF bar(amountBox.left(), amountsTop + sm.height() + Style::rowGap / 2, amountBox.width(),
        Style::barThickness);
    p.setBrush(Style::withAlpha(s.hint, 0.15));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(bar, Style::barRadius, Style::barRadius);
    const double fraction = SavingPlanFigures::progress(plan, false);
    // At zero no fill is drawn, and the faint track stays visible alone.
    if (fraction > 0) {
        p.setBrush(SavingPlanFigures::planColor(plan).value_or(currentTheme().color(ColorRole::AccentV2)));
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction, bar.height()),
            Style::barRadius, Style::barRadius);
    }
    p.restore();
}

SavingPlanSortPage::SavingPlanSortPage(bool inSheet, QWidget *parent)
    : QWidget(parent)
    , _presenter(new SavingHomePresenter(this))
{
    setObjectName(QStringLiteral("saving_plan_sort_page"));
    setAccessibleName(S::saving_plan_sort_title());
    // The list's fixed row height must equal the card plus the gap below it, since paint() takes
    // that gap off again.
    _list = new SortDragList(int(Style::sortRowHeight + Style::sortRowBelow), this);
    // The plan travels inside the model item, so painting needs no index into _plans.
    _list->paintRow = [](QPainter *p, const QRectF &r, const QModelIndex &index, bool, bool) {
        SavingPlanSortWidget::paint(*p, r, index.data(kSortPlanRole).value<SavingPlan>());
    };
    SortPageScaffoldOptions o;
    o.title = S::saving_plan_sort_title();
    o.saveId = QStringLiteral("saving_plan_sort_save");
    o.withoutClose = inSheet;
    o.busyId = QStringLiteral("saving_plan_sort_busy");
    o.tip = buildSortTipsWidget(this);
    o.onSave = SortPageScaffold::saveWith(this, &SavingPlanSortPage::save, "saving plan order save");
    // The frame must exist before updateAction() runs, and the model before a load can fill it.
    _frame = std::make_unique<SortPageScaffold>(this, _list, std::move(o));
    _model = new QStandardItemModel(this);
    // The page paints the canvas behind the cards; the list itself stays bare.
    _list->setObjectName(QStringLiteral("saving_plan_sort_list"));
    _list->setAccessibleName(S::saving_plan_sort_title());
    _list->setFrameShape(QFrame::NoFrame);
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setModel(_model);
    _list->setItemDelegate(new SortDragRowDelegate(_list));
    SortPageScaffold::routeMoves(_list, this);
    updateAction();
    SortPageScaffold::loadSoon(this, &SavingPlanSortPage::loadList, "saving plan order load");
}

SavingPlanSortPage::~SavingPlanSortPage() = default;

QWidget *SavingPlanSortPage::saveAction() const
{
    return _frame->saveAction();
}

void SavingPlanSortPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Canvas));
}

QCoro::Task<> SavingPlanSortPage::loadList()
{
    // The page may be closed while the read is pending; the pointer turns null then, and no member
    // may be touched after that.
    QPointer self = this;
    auto read = _presenter->loadLocal();
    const Result<QList<SavingPlan>> rows = co_await std::move(read);
    if (!self)
        co_return;
    // Set even when the read fails, so it says that loading has ended, not that there are plans.
    _loaded = true;
    if (!rows)
        co_return;
    _loadedPlans = rows.value();
    _plans = _loadedPlans;
    rebuildModel();
    if (_model->rowCount() > 0) {
        _list->setFocus();
        _list->setCurrentIndex(_model->index(0, 0));
    }
}

// The items are thrown away and built anew, which drops the current index; callers set it again
// where they need it.
void SavingPlanSortPage::rebuildModel()
{
    _model->clear();
    for (const SavingPlan &plan : _plans) {
        auto *item = new QStandardItem(plan.name);
        item->setData(QVariant::fromValue(plan), kSortPlanRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
}

// `to` is the plan's final position: moving 0 to 2 in A, B, C gives B, C, A. Moves are refused
// during a save, because its success marks the order on screen as the saved one and would swallow
// a later move. The range check also covers an empty list.
void SavingPlanSortPage::moveRow(int from, int to)
{
    const int n = int(_plans.size());
    if (_saving || from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    _plans.move(from, to);
    // Stays set even if the plans are dragged back to where they began, until a save succeeds.
    _changed = true;
    rebuildModel();
    _list->setCurrentIndex(_model->index(to, 0));
    updateAction();
}

// Sends the ids of all plans in screen order. The early return stops a second save while one is
// running, and a save with nothing moved.
QCoro::Task<> SavingPlanSortPage::save()
{
    if (_saving || !_changed)
        co_return;
    QPointer self = this;
    // Set before the wait, so that moves and further saves are blocked for as long as the write is
    // pending.
    _saving = true;
    updateAction();
    QStringList ids;
    for (const SavingPlan &plan : _plans)
        ids << plan.planid;
    auto write = SavingPlanWrites::reorder(SessionContext::instance().loginUserId(), ids);
    const Result<EmptyValue> done = co_await std::move(write);
    // Checked before the flags are reset, as they belong to a page that may be gone.
    if (!self)
        co_return;
    _saving = false;
    if (done) {
        _changed = false;
        _loadedPlans = _plans;
        updateAction();
        // Closing comes last, after the flags and the action are settled, and nothing touches the
        // page afterwards.
        closeRouteOf(this);
        co_return;
    }
    // Refused: the server layer has said why; the order on screen stays to save again.
    updateAction();
}

// Has to follow every change of _changed or _saving, as the frame is told the state and doesn't
// read it from the page.
void SavingPlanSortPage::updateAction()
{
    _frame->showState(_changed, _saving);
}
