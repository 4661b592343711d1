/*
 * Shows a user's recognition logs as a scrolling list of painted cards, each with a button for the
 * log's detail and one for its bill. The page owns the entries; the model, the delegate and the
 * view read them through a plain pointer and report presses back through a callback. The first
 * show starts one load, which swaps in the entries and then refreshes the view, and that refresh
 * picks the spinner, the list or the empty hint. The card geometry is worked out in three places,
 * for row height, painting and mouse hits, and these must change together.
 */
#include "ui/auto/shortcuts/auto_bill_log_page.h"

#include "core/async/fire_and_forget.h"
#include "core/auto/auto_record_service.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/auto/auto_log_style.h"
#include "ui/auto/auto_routes.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Heights in pixels of the time row and the amount row. sizeHint() adds them up and paint() steps
// down by them, so both follow a change made here.
constexpr int kTimeRow = 24;
constexpr int kLine = 22;

TextStyle timeStyle(const AppTheme &t)
{
    return { 13, 400, secondaryTextColorV2(t) };
}
TextStyle amountStyle(const AppTheme &t)
{
    return { 15, 500, primaryTextColorV2(t) };
}
TextStyle errorStyle(const AppTheme &t)
{
    return { 12, 400, t.color(ColorRole::Error) };
}
TextStyle buttonStyle(const AppTheme &t)
{
    return { 14, 500, t.color(ColorRole::AccentV2) };
}

// Takes milliseconds and shows local time. The integer division drops the fraction, so
// 1700000000999 is formatted as second 1700000000.
QString timeText(qint64 createTimeMs)
{
    return QDateTime::fromSecsSinceEpoch(createTimeMs / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Height of the error text wrapped at the given width, plus 6 pixels of air. paint() starts the
// text 3 pixels down, which leaves 3 below it. The 10000 is just a tall box, so the wrapping alone
// decides the height. sizeHint() and paint() both call this and must pass the same width, or the
// buttons would be drawn off the place the row has reserved.
int errorHeight(const QString &text, int width)
{
    const QFontMetrics fm(errorStyle(currentTheme()).font());
    return fm.boundingRect(QRect(0, 0, width, 10000), int(Qt::TextWordWrap), text).height() + 6;
}
} // namespace

// The list's rows over the page's entries.
class AutoBillLogModel : public QAbstractListModel {
public:
    // Keeps a pointer to the page's vector and copies nothing. The vector object must outlive the
    // model; its contents may be replaced, as load() does, provided reset() is called afterwards.
    explicit AutoBillLogModel(const std::vector<CombinedAutoBillLog> *entries, QObject *parent)
        : QAbstractListModel(parent)
        , _entries(entries)
    {
    }
    // Makes attached views read the row count and the data afresh. A view also forgets its current
    // index on a reset, which is why refreshView() sets one again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Bounds-checked access for the delegate and the page. A row of -1, as an invalid index gives,
    // or one past the end yields null, and the callers here test for that. The pointer is good
    // only until the entries are replaced, so don't hold it across a co_await.
    const CombinedAutoBillLog *at(int row) const
    {
        return row >= 0 && row < int(_entries->size()) ? &(*_entries)[row] : nullptr;
    }
    // A flat list: a valid parent is itself a row and has no children.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_entries->size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const CombinedAutoBillLog *e = at(index.row());
        if (!e)
            return {};
        // The cards are painted by hand, so this joined text is what a screen reader gets: the
        // time, then the badge, amount and error where they exist.
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) {
            QStringList parts { timeText(e->log.createTime) };
            if (!e->badge().isEmpty())
                parts << e->badge();
            if (const auto line = e->amountLine())
                parts << *line;
            if (const auto error = e->errorLine())
                parts << *error;
            return parts.join(QLatin1Char(' '));
        }
        if (role == Qt::UserRole)
            return QStringLiteral("auto_bill_log_") + e->log.id;
        return {};
    }

private:
    const std::vector<CombinedAutoBillLog> *_entries;
};

// Cards with their two buttons; the focused button (Left/Right) of the
// current card is ringed, Enter presses it.
class AutoBillLogView : public QListView {
public:
    AutoBillLogView() { setViewportMargins(0, AutoLogStyle::kMargin, 0, 0); }
    std::function<void(int row, int button)> onPress;
    int focusedButton = 0;

protected:
    // Turns a left click in a card's button row into onPress. The base class handles the event
    // first, then the card rectangle is rebuilt with the same margins as in paint(). For a card
    // spanning x 16 to 315 the centre is 165: a click at 164 gives button 0 and one at 165 gives
    // button 1.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QListView::mouseReleaseEvent(e);
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() != Qt::LeftButton || !index.isValid() || !onPress)
            return;
        const QRect card = visualRect(index).adjusted(
            AutoLogStyle::kMargin, 0, -AutoLogStyle::kMargin, -AutoLogStyle::kGap);
        const QPoint p = e->position().toPoint();
        // Clicks above the button row, in the side margins or in the gap below the card do
        // nothing.
        if (p.y() < card.bottom() - AutoLogStyle::kButtonRow || !card.contains(p))
            return;
        onPress(index.row(), p.x() < card.center().x() ? 0 : 1);
    }
    // Left and Right choose a button and are not passed on to the list. There is one focusedButton
    // for the whole view, not one per row, so moving up or down keeps the chosen side. Keys not
    // taken here go to the base class, which moves the current row.
    void keyPressEvent(QKeyEvent *e) override
    {
        const QModelIndex index = currentIndex();
        if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && index.isValid()) {
            focusedButton = e->key() == Qt::Key_Left ? 0 : 1;
            viewport()->update();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && index.isValid() && onPress) {
            onPress(index.row(), focusedButton);
            return;
        }
        QListView::keyPressEvent(e);
    }
};

namespace {
class AutoBillLogDelegate : public QStyledItemDelegate {
public:
    AutoBillLogDelegate(AutoBillLogModel *model, AutoBillLogView *view)
        : QStyledItemDelegate(view)
        , _model(model)
        , _view(view)
    {
    }
    // Adds up the same blocks that paint() draws: padding, time row, optional amount, optional
    // wrapped error, 8 pixels of space, 1 for the divider, the button row and the gap to the next
    // card. The error lines make the height depend on the row width.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CombinedAutoBillLog *e = _model->at(index.row());
        if (!e)
            return {};
        // The same text width that paint() gets from its inner rectangle, but never below 100, so
        // a row measured before it has a real width doesn't wrap the error into a huge column.
        const int inner
            = std::max(100, option.rect.width() - 2 * AutoLogStyle::kMargin - 2 * AutoLogStyle::kCardPadding);
        int h = AutoLogStyle::kCardPadding + kTimeRow;
        if (e->amountLine())
            h += kLine;
        if (const auto error = e->errorLine())
            h += errorHeight(*error, inner);
        h += 8 + 1 + AutoLogStyle::kButtonRow;
        // A width of 1 is enough, as a vertical list stretches its rows to the viewport.
        return QSize(1, h + AutoLogStyle::kGap);
    }
    // Draws from top to bottom with y as the running offset. Each optional block moves y on only
    // when it is present, in step with sizeHint(), so the button row ends at the card's lower
    // edge.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CombinedAutoBillLog *e = _model->at(index.row());
        if (!e)
            return;
        const AppTheme &theme = currentTheme();
        const QRect card
            = option.rect.adjusted(AutoLogStyle::kMargin, 0, -AutoLogStyle::kMargin, -AutoLogStyle::kGap);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(card), AutoLogStyle::kRadius, AutoLogStyle::kRadius);
        p->fillPath(path, cardBgColorV2(theme));
        const int pad = AutoLogStyle::kCardPadding;
        // No bottom padding here, because the button row runs down to the card's edge.
        const QRect inner = card.adjusted(pad, pad, -pad, 0);
        int y = inner.top();

        const TextStyle time = timeStyle(theme);
        p->setFont(time.font());
        p->setPen(time.color);
        p->drawText(QRect(inner.left(), y, inner.width(), kTimeRow), int(Qt::AlignLeft | Qt::AlignVCenter),
            timeText(e->log.createTime));
        const QString badge = e->badge();
        if (!badge.isEmpty()) {
            const QColor c = e->isAi() ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::Error);
            const TextStyle b { 11, 500, c };
            const QFontMetrics fm(b.font());
            // The pill is 12 pixels wider than its text, 6 on each side, and 18 high inside the 24
            // pixel time row. It hangs from the right edge, so a longer badge grows to the left.
            const int w = fm.horizontalAdvance(badge) + 12;
            const QRectF r(inner.right() - w, y + 3, w, kTimeRow - 6);
            p->setPen(Qt::NoPen);
            p->setBrush(AutoLogStyle::soft(c, e->isAi() ? 0.15 : 0.12));
            p->drawRoundedRect(r, 4, 4);
            p->setFont(b.font());
            p->setPen(c);
            p->drawText(r, Qt::AlignCenter, badge);
        }
        y += kTimeRow;
        if (const auto line = e->amountLine()) {
            const TextStyle a = amountStyle(theme);
            p->setFont(a.font());
            p->setPen(a.color);
            p->drawText(QRect(inner.left(), y, inner.width(), kLine), int(Qt::AlignLeft | Qt::AlignVCenter),
                QFontMetrics(a.font()).elidedText(*line, Qt::ElideRight, inner.width()));
            y += kLine;
        }
        if (const auto error = e->errorLine()) {
            const TextStyle s = errorStyle(theme);
            const int h = errorHeight(*error, inner.width());
            p->setFont(s.font());
            p->setPen(s.color);
            p->drawText(QRect(inner.left(), y + 3, inner.width(), h), int(Qt::TextWordWrap), *error);
            y += h;
        }
        // These 8 and 1 pixels are the same ones that sizeHint() counts; the line itself is only
        // half a pixel thick.
        y += 8;
        p->fillRect(QRectF(card.left(), y, card.width(), 0.5), dividerColorV2(theme));
        y += 1;
        const QRect buttons(card.left(), y, card.width(), AutoLogStyle::kButtonRow);
        p->fillRect(QRectF(buttons.center().x(), buttons.top() + 10, 0.5, buttons.height() - 20),
            dividerColorV2(theme));
        const TextStyle bs = buttonStyle(theme);
        p->setFont(bs.font());
        p->setPen(bs.color);
        // Two halves around the card's centre, matching the split used for mouse clicks. An odd
        // width gives the spare pixel to the right one: 301 becomes 150 and 151.
        const QRect left(buttons.left(), buttons.top(), buttons.width() / 2, buttons.height());
        const QRect right(
            buttons.center().x(), buttons.top(), buttons.width() - buttons.width() / 2, buttons.height());
        p->drawText(left, Qt::AlignCenter, QStringLiteral("详细日志"));
        p->drawText(right, Qt::AlignCenter, S::dovane_auto_see_bill());
        // The ring needs both keyboard focus in the list and this row as the current one, so at
        // most one button shows it.
        if (_view->hasFocus() && _view->currentIndex() == index) {
            p->setPen(QPen(theme.color(ColorRole::FocusRingV2), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(_view->focusedButton == 0 ? left : right).adjusted(6, 4, -6, -4), 6, 6);
        }
        p->restore();
    }

private:
    AutoBillLogModel *_model;
    AutoBillLogView *_view;
};
} // namespace

// Builds the three stack pages and ends with the first refresh. The order of the addWidget calls
// on the stack matters: spinner 0, list 1, empty hint 2 are the indexes refreshView() uses.
AutoBillLogPage::AutoBillLogPage(QWidget *parent)
    : QWidget(parent)
    , _model(new AutoBillLogModel(&_entries, this))
{
    setObjectName(QStringLiteral("auto_bill_log_page"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _stack = new QStackedWidget(this);
    BuildAppBarOptions bar;
    bar.withDivider = true;
    column->addWidget(buildAppBar(S::dovane_auto_log_title(), bar, this));
    column->addWidget(_stack, 1);

    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new ActivityIndicator(10);
    spinner->setObjectName(QStringLiteral("auto_bill_log_loading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    _list = new AutoBillLogView;
    _list->setObjectName(QStringLiteral("auto_bill_log_list"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Card heights differ with the amount and error lines, so the view must measure each row
    // instead of reusing the first one's size.
    _list->setUniformItemSizes(false);
    _list->setModel(_model);
    _list->setItemDelegate(new AutoBillLogDelegate(_model, _list));
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The callback holds a guarded pointer and checks it before use, so a press can't reach a
    // destroyed page.
    QPointer<AutoBillLogPage> self = this;
    _list->onPress = [self](int row, int button) {
        if (!self)
            return;
        if (button == 0)
            self->openDetail(row);
        else
            self->showBill(row);
    };
    _stack->addWidget(_list);

    auto *empty = new EmptyListHintWidget();
    empty->setObjectName(QStringLiteral("auto_bill_log_empty"));
    _stack->addWidget(empty);

    // The rows look up the theme while painting, so a theme change needs only the new page colour
    // and a repaint. No row is laid out again.
    auto applyTheme = [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pageBgColorV2(currentTheme()));
        setPalette(pal);
        _list->viewport()->update();
    };
    applyTheme();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, applyTheme);
    refreshView();
}

void AutoBillLogPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A page that is hidden and shown again keeps its entries; only the first show loads them.
    if (_started)
        return;
    _started = true;
    // After the first frame, as the list loads once.
    QPointer<AutoBillLogPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->load(), "AutoBillLogPage.load");
    });
}

// Fetches the logs and swaps them in. The page may be destroyed while the read is pending, so no
// member is touched after the co_await until the guarded pointer has been checked. The new entries
// must be in place before the final refreshView(), which picks the page from them.
QCoro::Task<> AutoBillLogPage::load()
{
    QPointer<AutoBillLogPage> self = this;
    _loading = true;
    refreshView();
    auto read = AutoRecordService::loadLogs();
    std::vector<CombinedAutoBillLog> entries = co_await std::move(read);
    if (!self)
        co_return;
    _entries = std::move(entries);
    _loading = false;
    refreshView();
}

// Brings the model, the visible stack page and the current row into line with _loading and
// _entries; call it after changing either. While loading the spinner wins even if old entries
// exist.
void AutoBillLogPage::refreshView()
{
    _model->reset();
    _stack->setCurrentIndex(_loading ? 0 : (_entries.empty() ? 2 : 1));
    // The model reset has cleared the current index. Making row 0 current lets Enter and the arrow
    // keys work at once.
    if (!_loading && !_entries.empty() && !_list->currentIndex().isValid())
        _list->setCurrentIndex(_model->index(0, 0));
}

void AutoBillLogPage::openDetail(int row)
{
    const CombinedAutoBillLog *e = _model->at(row);
    if (!e)
        return;
    // The detail page gets the whole log as JSON text, and 0 as the bill id when the log has none.
    NamedRoutes::push(Routes::kAutoBillLogDetail,
        { { QStringLiteral("billId"), e->log.billId.value_or(0) },
            { QStringLiteral("log"), dumpJsonText(e->map) } },
        this);
}

void AutoBillLogPage::showBill(int row)
{
    const CombinedAutoBillLog *e = _model->at(row);
    if (!e)
        return;
    // A missing id becomes 0, so one test covers both a log without a bill and an id that can't be
    // valid.
    const qint64 billId = e->log.billId.value_or(0);
    if (billId <= 0) {
        toast(S::no_bill_data());
        return;
    }
    QPointer<AutoBillLogPage> self = this;
    // The coroutine takes the page and the id as parameters, which live in its own frame. Captures
    // would belong to the temporary lambda and be gone after the first suspension.
    fireAndForget(
        [](QPointer<AutoBillLogPage> page, qint64 id) -> QCoro::Task<> {
            auto find = AutoRecordService::findBill(id);
            const std::optional<Bill> bill = co_await std::move(find);
            if (!page)
                co_return;
            // The log can name a bill that the lookup no longer finds; the user then sees the same
            // message as for a log without an id.
            if (!bill) {
                toast(S::no_bill_data());
                co_return;
            }
            NamedRoutes::push(
                Routes::kBillPreviewSheet, { { QStringLiteral("bill"), QVariant::fromValue(*bill) } }, page);
        }(self, billId),
        "AutoBillLogPage.showBill");
}
