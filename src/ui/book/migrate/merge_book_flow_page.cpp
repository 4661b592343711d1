/*
 * Draws the page that merges one book into another and steps the user through it: the upload
 * check, the choice of both books, the merge itself and the result. The controller holds the
 * state. Its changed signal leads to rebuild, which moves the stepper, builds a new column of
 * cards for the current step and lets updateButton fit the bottom button to it. Presses go the
 * other way, through _action or a row's callback into the controller, whose next change redraws
 * the page. While a merge is under way or its closing sync has failed, willPop holds the page and
 * asks before leaving. Callbacks and coroutines that can outlive the page hold it through a
 * QPointer and test that pointer before use.
 */
#include "ui/book/migrate/merge_book_flow_page.h"

#include "core/async/fire_and_forget.h"
#include "core/book/book_list_presenter.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/book/book_sheets.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {
using PK = PrepareSyncState::Kind;
using MK = MigratingState::Kind;

// Builds a wrapping label in a theme text style and colour. The label has no parent yet, so the
// caller must put it in a layout, which then gives it one.
QLabel *line(const QString &text, TextRole role, ColorRole color, bool bold = false, bool centred = false)
{
    TextStyle style = textStyleOf(role);
    // The style is a local copy, so the heavier weight stays with this one label.
    if (bold)
        style.weight = 700;
    auto *l = themedLabel(text, style, roleColor(color));
    l->setWordWrap(true);
    if (centred)
        l->setAlignment(Qt::AlignHCenter);
    return l;
}

// A card of the flow: the card colour with rounded corners around a column.
class FlowCard : public QWidget {
public:
    explicit FlowCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
    }
    // Belongs to the widget as its layout. It is public so that the build methods can go on adding
    // rows after the card is made.
    QVBoxLayout *column;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The status box: the accent colour at 8 % with a border of it at 15 %.
class StatusBox : public FlowCard {
public:
    using FlowCard::FlowCard;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = currentTheme().color(ColorRole::AccentV2);
        QColor border = fill;
        fill.setAlphaF(0.08f);
        border.setAlphaF(0.15f);
        p.setPen(QPen(border, 1));
        // The fill keeps the 8 % alpha and the pen the 15 % one; both start from the same accent
        // colour, read again at each paint so that a theme change shows.
        p.setBrush(fill);
        // The half-pixel inset centres the 1-pixel border on whole pixels. On the bare rectangle,
        // half of the stroke would fall outside the widget and be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// One of the flow's pictures: line icons take the accent colour, the result
// badges keep their own.
class FlowIcon : public QWidget {
public:
    FlowIcon(QString path, int size, bool tinted)
        : _path(std::move(path))
        , _tinted(tinted)
    {
        setFixedSize(size, size);
        // Mouse events pass through to the widget beneath, so an icon never swallows a click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor tint = _tinted ? currentTheme().color(ColorRole::AccentV2) : QColor();
        // The image is asked for in device pixels to stay sharp: a 24-pixel icon on a screen with
        // ratio 2 is fetched at 48 by 48, then drawn into the 24-pixel rectangle. An untinted icon
        // passes an invalid colour as its tint.
        const QImage icon
            = IconPixmapCache::instance().icon(_path, (QSizeF(size()) * devicePixelRatioF()).toSize(), tint);
        // An icon that comes back null leaves the space blank; the widget keeps its fixed size, so
        // the layout does not shift.
        if (!icon.isNull())
            p.drawImage(QRectF(rect()), icon);
    }

private:
    QString _path;
    bool _tinted;
};

// Takes the bare asset name without folder or extension: "ic_book_merge_clock" gives
// "assets/book_merge/ic_book_merge_clock.svg". Names are read as Latin-1, so keep them to plain
// ASCII.
QString mergeIcon(const char *name)
{
    return QStringLiteral("assets/book_merge/") + QString::fromLatin1(name) + QStringLiteral(".svg");
}

// A title and its description beside an icon.
QHBoxLayout *iconTexts(QWidget *icon, QLabel *title, QLabel *desc)
{
    // The row has no parent when it is returned; the caller must add it to a layout, which takes
    // over the row and its widgets.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(desc);
    // The stretch gives the texts the width the icon leaves, which the word-wrapped labels need to
    // break their lines well.
    row->addLayout(texts, 1);
    return row;
}

// Adds the card to the step's column at once and returns it, so a step can append its own widgets
// below the header through card->column.
FlowCard *headerCard(QVBoxLayout *col, const QString &icon, const QString &title, const QString &desc)
{
    auto *card = new FlowCard;
    card->column->addLayout(iconTexts(new FlowIcon(icon, 24, true),
        line(title, TextRole::BodyLarge, ColorRole::PrimaryTextV2, true),
        line(desc, TextRole::BodySmall, ColorRole::SecondaryTextV2)));
    col->addWidget(card);
    return card;
}
} // namespace

MergeBookStepper::MergeBookStepper(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("merge_book_stepper"));
    // Leaves room for the painted parts: circles centred at y 24 with radius 13, then labels from
    // y 43 to y 63.
    setMinimumHeight(72);
}

void MergeBookStepper::setStep(MigrationStep step)
{
    _step = step;
    // Only schedules a repaint. The step is read again in paintEvent, so several calls in a row
    // end in the last step being drawn.
    update();
}

// Splits the width, less 16 pixels at each side, into four equal slots. Each holds a numbered
// circle and its label, with a line towards the next circle. At width 432 a slot is 100 wide and
// the centres lie at x 66, 166, 266 and 366.
void MergeBookStepper::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QStringList labels { S::merge_book_step_prepare(), S::merge_book_step_select(),
        S::merge_book_step_migrate(), S::merge_book_step_done() };
    // The step's numeric value is used as an index, so the enum must run from 0 to 3 in the order
    // of the labels above. A new step needs a label, and the slot count and loop bounds changed
    // with it.
    const int current = int(_step);
    const double r = 13;
    const double slot = (width() - 32) / 4.0;
    const QColor accent = theme.color(ColorRole::AccentV2);
    QColor hint = theme.color(ColorRole::Hint);
    TextStyle small = textStyleOf(TextRole::BodySmall);
    for (int i = 0; i < 4; ++i) {
        const QPointF c(16 + slot * (i + 0.5), 24);
        if (i < 3) {
            QColor lineColor = i < current ? accent : hint;
            // The line after the current circle is already faded: with step 1 current, only the
            // line from circle 0 to circle 1 is in full accent.
            if (i >= current)
                lineColor.setAlphaF(0.4f);
            p.setPen(QPen(lineColor, 2));
            // Keeps 4 pixels clear of both circles. With slots of 100 and centres at 66 and 166,
            // the line runs from 83 to 149, and the next circle begins at 153.
            p.drawLine(QPointF(c.x() + r + 4, c.y()), QPointF(c.x() + slot - r - 4, c.y()));
        }
        QString mark = QString::number(i + 1);
        QColor text = hint;
        // Passed steps get an outlined circle with a tick, the current one a filled circle with
        // its number, later ones a hint-coloured outline. The last step therefore shows a filled
        // 4, not a tick, once the flow is completed.
        if (i < current) {
            p.setPen(QPen(accent, 1.5));
            p.setBrush(Qt::NoBrush);
            mark = QStringLiteral("✓");
            text = accent;
        } else if (i == current) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            text = theme.color(ColorRole::OnAccentV2);
        } else {
            p.setPen(QPen(hint, 1));
            p.setBrush(theme.color(ColorRole::CardBgV2));
        }
        p.drawEllipse(c, r, r);
        p.setFont(small.font());
        // The pen was set for the circle's outline, or to none for the current step, so it has to
        // be set again before the text is drawn.
        p.setPen(text);
        p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, mark);
        p.setPen(i <= current ? accent : hint);
        p.drawText(
            QRectF(c.x() - slot / 2, c.y() + r + 6, slot, 20), Qt::AlignHCenter | Qt::AlignTop, labels[i]);
    }
}

MergeBookFlowPage::MergeBookFlowPage(Book book, QWidget *parent)
    : QWidget(parent)
    , _controller(new MergeBookController(book, this))
{
    // Sets up the fixed frame: app bar, stepper and button stay in place while only the scroll
    // area's content changes with the step. The change signal is connected before the first check
    // starts, so a change reported during that call is not missed.
    setObjectName(QStringLiteral("merge_book_flow_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DVAppBarOptions bar;
    bar.title = S::migrate_book_title();
    bar.centerTitle = true;
    bar.scrollArea = _scroll;
    col->addWidget(DVAppBar::build(bar, this));
    _stepper = new MergeBookStepper(this);
    col->addWidget(_stepper);
    col->addWidget(_scroll, 1);
    ProcessButtonOptions o;
    o.semanticsIdentifier = QStringLiteral("merge_book_button");
    QPointer<MergeBookFlowPage> self = this;
    o.onPressed = [self] {
        // Presses are ignored while the button shows progress or the current step has given no
        // action. The handler looks up _action at press time instead of capturing one.
        if (self && self->_action && !self->_button->processing())
            self->_action();
    };
    _button = new ProcessButton(S::merge_book_next(), o, this);
    // updateButton finds this box as the button's parent and swaps buttons inside its layout, so
    // the button must stay a direct child of it.
    auto *buttonBox = new QWidget(this);
    auto *bl = new QVBoxLayout(buttonBox);
    bl->setContentsMargins(16, 8, 16, 16);
    bl->addWidget(_button);
    col->addWidget(buttonBox);
    connect(_controller, &MergeBookController::changed, this, &MergeBookFlowPage::rebuild);
    // Back in the foreground, bills fixed elsewhere may release the flow.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState s) {
        if (self && s == Qt::ApplicationActive)
            fireAndForget(self->_controller->recheckPrepareSyncIfNeeded(), "merge recheck");
    });
    // Fills the page from the controller's starting state first, so there is something to see
    // before the check has an answer. It also replaces the button made above with one that fits
    // that state.
    rebuild();
    fireAndForget(_controller->startPrepareSyncCheck(), "merge prepare");
}

// Throws away the shown step and builds it anew from the controller's state. It runs on each
// change signal and after a book is chosen. Widgets of the old content do not survive it, so
// anything worth keeping must live in the controller or in the page's own fields.
void MergeBookFlowPage::rebuild()
{
    const MergeBookUiState &s = _controller->uiState();
    _stepper->setStep(s.step);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(12);
    switch (s.step) {
    case MigrationStep::prepareSync:
        buildPrepare(col);
        break;
    case MigrationStep::selectTarget:
        buildSelect(col);
        break;
    case MigrationStep::migrating:
        buildMigrating(col);
        break;
    case MigrationStep::completed:
        buildCompleted(col);
        break;
    }
    // Takes up the spare height, so that short steps keep their cards at the top instead of
    // spreading them over the viewport.
    col->addStretch(1);
    // The scroll area takes ownership of the new content and deletes the widget it held before.
    _scroll->setWidget(content);
    updateButton();
}

void MergeBookFlowPage::buildPrepare(QVBoxLayout *col)
{
    const PrepareSyncState &p = _controller->uiState().prepareSyncState;
    FlowCard *card = headerCard(col, mergeIcon("ic_book_merge_prepare_cloud"), S::merge_book_prepare_title(),
        S::merge_book_prepare_desc());
    auto *box = new StatusBox;
    auto *row = new QHBoxLayout;
    // A spinner stands for the two kinds in progress; the settled ones, passed, blocked or failed,
    // share the same refresh icon and differ in their texts.
    if (p.kind == PK::Checking || p.kind == PK::Syncing)
        row->addWidget(new ActivityIndicator(8));
    else
        row->addWidget(new FlowIcon(mergeIcon("ic_book_merge_sync_refresh"), 18, true), 0, Qt::AlignTop);
    QString title;
    QString sub;
    switch (p.kind) {
    case PK::Checking:
        title = S::merge_book_checking_title();
        break;
    case PK::Syncing:
        title = S::merge_book_syncing_prepare_title();
        sub = S::merge_book_syncing_prepare_desc();
        break;
    case PK::Passed:
        title = S::merge_book_prepare_passed_title();
        sub = S::merge_book_prepare_passed_desc();
        break;
    case PK::HasUnsyncedBills:
        title = S::merge_book_unsync_blocked_title();
        sub = S::merge_book_unsync_blocked_desc();
        break;
    case PK::Failed:
        title = S::merge_book_sync_failed_title();
        // Failure is the one kind whose description comes from the state instead of the
        // translations. It may be empty, and then only the title is shown.
        sub = p.message;
        break;
    }
    auto *texts = new QVBoxLayout;
    QLabel *t = line(title, TextRole::BodyMedium, ColorRole::PrimaryTextV2, true);
    t->setObjectName(QStringLiteral("merge_book_status_title"));
    texts->addWidget(t);
    // While checking there is no description; skipping the label avoids an empty line with its
    // spacing.
    if (!sub.isEmpty())
        texts->addWidget(line(sub, TextRole::BodySmall, ColorRole::SecondaryTextV2));
    row->addLayout(texts, 1);
    box->column->addLayout(row);
    card->column->addWidget(box);
    col->addWidget(line(S::merge_book_guide_header(), TextRole::BodyMedium, ColorRole::PrimaryTextV2, true));
    const std::tuple<QString, QString, QString> guides[] = { { mergeIcon("ic_book_merge_cloud_check"),
                                                                 S::merge_book_guide_1_title(),
                                                                 S::merge_book_guide_1_desc() },
        { mergeIcon("ic_book_merge_shield_alert"), S::merge_book_guide_2_title(),
            S::merge_book_guide_2_desc() },
        { mergeIcon("ic_book_merge_clock"), S::merge_book_guide_3_title(), S::merge_book_guide_3_desc() } };
    for (const auto &[icon, gt, gd] : guides) {
        auto *g = new FlowCard;
        g->column->addLayout(iconTexts(new FlowIcon(icon, 22, true),
            line(gt, TextRole::BodyMedium, ColorRole::PrimaryTextV2, true),
            line(gd, TextRole::BodySmall, ColorRole::SecondaryTextV2)));
        col->addWidget(g);
    }
}

void MergeBookFlowPage::buildSelect(QVBoxLayout *col)
{
    FlowCard *card = headerCard(
        col, mergeIcon("ic_book_merge_target"), S::merge_book_select_title(), S::merge_book_select_desc());
    QPointer<MergeBookFlowPage> self = this;
    // Two passes make the two rows, source first. The flag picks the label, the identifier and the
    // controller's field, and travels into the callback so that _chooseBook knows which side to
    // fill.
    for (const bool source : { true, false }) {
        AssetValueRow tile = makeAssetValueRow(source ? S::source_book() : S::target_book(), QString(),
            source ? QStringLiteral("merge_book_source") : QStringLiteral("merge_book_target"),
            [self, source] {
                if (self)
                    fireAndForget(self->_chooseBook(source), "merge book choice");
            });
        const std::optional<Book> &b = source ? _controller->sourceBook : _controller->targetBook;
        // Both a side not chosen yet and a book without a name show as an empty value.
        tile.set(b ? b->name.value_or(QString()) : QString());
        card->column->addWidget(tile.row);
    }
    auto *box = new StatusBox;
    box->column->addWidget(line(S::merge_book_select_hint_1(), TextRole::BodySmall, ColorRole::AccentV2));
    box->column->addWidget(line(S::merge_book_select_hint_2(), TextRole::BodySmall, ColorRole::AccentV2));
    col->addWidget(box);
}

void MergeBookFlowPage::buildMigrating(QVBoxLayout *col)
{
    const MigratingState &m = _controller->uiState().migratingState;
    // The two running kinds share one layout with a spinner and return here, so the code below
    // deals only with Failed and DoneButSyncFailed.
    if (m.kind == MK::Submitting || m.kind == MK::SyncingTargetBook) {
        const bool submitting = m.kind == MK::Submitting;
        FlowCard *card = headerCard(col, mergeIcon("ic_book_merge_prepare_cloud"),
            submitting ? S::merge_book_migrating_title() : S::merge_book_sync_target_title(),
            submitting ? S::merge_book_migrating_desc() : S::merge_book_sync_target_desc());
        card->column->addWidget(
            new ActivityIndicator(14, currentTheme().color(ColorRole::AccentV2)), 0, Qt::AlignHCenter);
        QLabel *wait = line(submitting ? S::merge_book_migrating_wait() : S::merge_book_sync_target_wait(),
            TextRole::BodySmall, ColorRole::SecondaryTextV2, false, true);
        wait->setObjectName(QStringLiteral("merge_book_wait"));
        card->column->addWidget(wait);
        return;
    }
    // True when the merge itself failed, false when only the sync after it did. The flag picks
    // badge, texts and whether a resync is offered; the badge keeps its own colours, while the
    // shield icon is tinted.
    const bool refused = m.kind == MK::Failed;
    auto *card = new FlowCard;
    card->column->addWidget(
        new FlowIcon(
            mergeIcon(refused ? "ic_book_merge_failed_badge" : "ic_book_merge_shield_alert"), 48, !refused),
        0, Qt::AlignHCenter);
    QLabel *failedTitle
        = line(refused ? S::merge_book_migrate_failed_title() : S::merge_book_sync_after_failed_title(),
            TextRole::BodyLarge, ColorRole::PrimaryTextV2, true, true);
    failedTitle->setObjectName(QStringLiteral("merge_book_failed_title"));
    card->column->addWidget(failedTitle);
    col->addWidget(card);
    if (refused && m.unreachable) {
        // Nothing reached a server: no bill moved, and the button below tries again.
        auto *notice = new ServerUnreachableNotice(nullptr, ServerUnreachableNotice::Kind::Write);
        // The notice is created without a parent and gets the card as one here. A widget made
        // visible without a parent would open as a window of its own, so add it before showFor.
        card->column->addWidget(notice);
        notice->showFor(m.unreachable);
        return;
    }
    card->column->addWidget(
        line(refused ? S::merge_book_migrate_failed_desc() : S::merge_book_sync_after_failed_desc(),
            TextRole::BodySmall, ColorRole::SecondaryTextV2, false, true));
    if (!m.message.isEmpty()) {
        QLabel *msg = line(m.message, TextRole::BodySmall, ColorRole::AccentV2, false, true);
        msg->setObjectName(QStringLiteral("merge_book_failed_message"));
        card->column->addWidget(msg);
    }
    // After a failed sync the merge must not be sent again, so this button calls
    // retryTargetBookSync and not beginMigration. The button at the bottom of the page leads home
    // instead.
    if (!refused) {
        QPointer<MergeBookFlowPage> self = this;
        auto *again = DVBtnV2::secondaryTonal(S::merge_book_resync(), [self] {
            if (self)
                fireAndForget(self->_controller->retryTargetBookSync(), "merge resync");
        });
        again->setObjectName(QStringLiteral("merge_book_resync_link"));
        card->column->addWidget(again, 0, Qt::AlignHCenter);
    }
}

void MergeBookFlowPage::buildCompleted(QVBoxLayout *col)
{
    auto *card = new FlowCard;
    card->column->addWidget(
        new FlowIcon(mergeIcon("ic_book_merge_success_badge"), 48, false), 0, Qt::AlignHCenter);
    QLabel *title
        = line(S::merge_book_done_title(), TextRole::BodyLarge, ColorRole::PrimaryTextV2, true, true);
    title->setObjectName(QStringLiteral("merge_book_done_title"));
    card->column->addWidget(title);
    card->column->addWidget(
        line(S::merge_book_done_desc(), TextRole::BodySmall, ColorRole::SecondaryTextV2, false, true));
    // Without a result the card stays at its title and description.
    if (const auto &r = _controller->uiState().result) {
        const std::tuple<qint64, QString, QString> rows[]
            = { { r->billCount, mergeIcon("ic_book_merge_document"),
                    S::merge_book_done_bills_fmt(int(r->billCount)) },
                  { r->categoryCount, mergeIcon("ic_book_merge_folder_copy"),
                      S::merge_book_done_categories_fmt(int(r->categoryCount)) },
                  { r->memberCount, mergeIcon("ic_book_merge_members"),
                      S::merge_book_done_members_fmt(int(r->memberCount)) } };
        for (const auto &[n, icon, text] : rows) {
            // Counts of zero are left out: 12 bills, 0 categories and 1 member give two rows. With
            // nothing above zero, no rows appear.
            if (n <= 0)
                continue;
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new FlowIcon(icon, 20, true));
            row->addWidget(line(text, TextRole::BodyMedium, ColorRole::PrimaryTextV2), 1);
            card->column->addLayout(row);
        }
    }
    col->addWidget(card);
}

// Derives label, action, progress and visibility from the step and its inner state, then puts a
// fresh button in place of the old one. It must run after each change to that state or to the
// chosen books, which rebuild sees to.
void MergeBookFlowPage::updateButton()
{
    const MergeBookUiState &s = _controller->uiState();
    QPointer<MergeBookFlowPage> self = this;
    QString label;
    bool busy = false;
    bool shown = true;
    // Cleared first, so that a branch which sets nothing leaves a button without effect and the
    // previous step's action cannot run again.
    _action = {};
    switch (s.step) {
    case MigrationStep::prepareSync:
        switch (s.prepareSyncState.kind) {
        case PK::Checking:
        case PK::Syncing:
            label = S::merge_book_next();
            busy = true;
            break;
        case PK::Passed:
            label = S::merge_book_next();
            // These actions use self without a test because the button's onPressed has just
            // checked it before calling them.
            _action = [self] { self->_controller->goToSelectTarget(); };
            break;
        case PK::HasUnsyncedBills:
            label = S::merge_book_view_unsync();
            _action = [self] { fireAndForget(self->_openUnsyncBillList(), "unsynced bills"); };
            break;
        case PK::Failed:
            label = S::merge_book_resync();
            _action = [self] { fireAndForget(self->_controller->startPrepareSyncCheck(), "merge prepare"); };
            break;
        }
        break;
    case MigrationStep::selectTarget:
        label = S::migrate_book_start();
        // Both sides must be set and differ in bookId; until then the start button is shown but a
        // press does nothing.
        if (_controller->sourceBook && _controller->targetBook
            && _controller->sourceBook->bookId != _controller->targetBook->bookId)
            _action = [self] { self->_startMigrationWithConfirm(); };
        break;
    case MigrationStep::migrating:
        switch (s.migratingState.kind) {
        case MK::Submitting:
        case MK::SyncingTargetBook:
            // There is nothing to press while the merge or its sync runs.
            shown = false;
            break;
        case MK::Failed:
            label = S::merge_book_retry_migrate();
            _action = [self] { self->_startMigrationWithConfirm(); };
            break;
        case MK::DoneButSyncFailed:
            label = S::merge_book_go_home();
            _action = [self] { self->_goHome(); };
            break;
        }
        break;
    case MigrationStep::completed:
        label = S::merge_book_go_home();
        _action = [self] { self->_goHome(); };
        break;
    }
    // The button has one label for its life: a new one replaces it.
    auto *box = _button->parentWidget();
    ProcessButtonOptions o;
    o.semanticsIdentifier = QStringLiteral("merge_book_button");
    // With progress on, the press handler below refuses clicks as well, so the check cannot be
    // started twice from here.
    o.processing = busy;
    o.onPressed = [self] {
        if (self && self->_action && !self->_button->processing())
            self->_action();
    };
    auto *next = new ProcessButton(label, o, box);
    // replaceWidget hands back the layout item of the old button, not the button itself, which
    // still has to be removed separately.
    delete box->layout()->replaceWidget(_button, next); // the old item is ours to free
    // Deletion waits for the event loop because this can run inside the old button's own press
    // handler, when an action changes the state at once.
    _button->deleteLater();
    _button = next;
    // Hides the whole box and not just the button, so its margins leave no empty strip below the
    // scroll area.
    box->setVisible(shown);
}

// Lets the user pick a book for one side and hands it to chooseBook, which applies the rules.
// Closing the picker without a choice leaves that side as it was.
QCoro::Task<> MergeBookFlowPage::_chooseBook(bool source)
{
    QPointer<MergeBookFlowPage> self = this;
    const std::optional<Book> &side = source ? _controller->sourceBook : _controller->targetBook;
    const QString title
        = source ? S::migrate_book_error_no_source_book() : S::migrate_book_error_no_target_book();
    // The book now on this side is passed along by its id, or 0 when the side is still empty.
    auto picking = pickBook(this, title, BookVisibility::kAll, side ? side->bookId : 0);
    const std::optional<Book> picked = co_await std::move(picking);
    // The page may have been closed while the picker was open, so self is tested before any member
    // is touched.
    if (self && picked)
        chooseBook(source, *picked);
}

// Sets one side if the rules allow it; a refused book gives a toast and changes nothing. With
// source 7 and target 9, choosing 9 as source is refused, so swapping the two means first moving
// one side to a third book.
void MergeBookFlowPage::chooseBook(bool source, const Book &book)
{
    const std::optional<Book> &other = source ? _controller->targetBook : _controller->sourceBook;
    if (other && other->bookId == book.bookId) {
        toast(S::migrate_book_error_same_book());
        return;
    }
    // Only books the user owns can give their bills away.
    if (source && !book.isBookOwner(SessionContext::instance().loginUserId())) {
        toast(S::migrate_book_error_only_owner());
        return;
    }
    (source ? _controller->sourceBook : _controller->targetBook) = book;
    // The side is written straight into the controller's field, which sends no change signal, so
    // the page has to redraw itself to show the name and enable the start button.
    rebuild();
}

// Serves both the first start and the retry after a failed merge, so a retry passes the same
// checks and asks for the confirmation code again. The merge begins only from that dialog's
// callback.
void MergeBookFlowPage::_startMigrationWithConfirm()
{
    if (!_controller->sourceBook) {
        toast(S::migrate_book_error_no_source_book());
        return;
    }
    if (!_controller->targetBook) {
        toast(S::migrate_book_error_no_target_book());
        return;
    }
    // This pair of books cannot be merged. The dialog only informs, with a single button, and the
    // method ends without asking for a code.
    if (_controller->isSharedToDefaultBlocked()) {
        DVDialogReact::Options o;
        o.title = S::common_tips();
        o.message = S::migrate_book_error_can_not_merge_to_default_msg();
        o.actionText = S::common_confirm();
        o.withCancel = false;
        OverlayOptions overlay;
        overlay.routeName = QStringLiteral("merge_book_blocked");
        pushOverlay(this, OverlayKind::Dialog, new DVDialogReact(o), overlay);
        return;
    }
    QPointer<MergeBookFlowPage> self = this;
    showConfirmCodeDialogV2(this, [self] {
        if (self)
            fireAndForget(self->_controller->beginMigration(), "book merge");
    });
}

// Opens the list of bills not yet uploaded and waits until it closes. The user may have dealt with
// them there, so the check runs again and can unblock the flow.
QCoro::Task<> MergeBookFlowPage::_openUnsyncBillList()
{
    QPointer<MergeBookFlowPage> self = this;
    auto shown = NamedRoutes::pushForResult(Routes::kUnSyncBillList, {}, this);
    co_await std::move(shown);
    if (!self)
        co_return;
    auto recheck = _controller->recheckPrepareSyncIfNeeded();
    co_await std::move(recheck);
}

// Returns true to let the page close. Before the merge and after completion it closes freely;
// while submitting, while syncing the target or after that sync failed, it stays and the exit
// dialog opens instead.
bool MergeBookFlowPage::willPop()
{
    // A merge the server did not take is over: leaving loses nothing.
    if (_controller->uiState().step != MigrationStep::migrating
        || _controller->uiState().migratingState.kind == MK::Failed)
        return true;
    _handleBack();
    return false;
}

void MergeBookFlowPage::_handleBack()
{
    QPointer<MergeBookFlowPage> self = this;
    DVDialogReact::Options o;
    o.title = S::merge_book_exit_title();
    o.message = S::merge_book_exit_desc();
    // The roles are turned round here: the dialog's cancel button leaves the page, and its main
    // button means stay and wait.
    o.cancelText = S::merge_book_exit_force();
    o.actionText = S::merge_book_exit_wait();
    o.onCancel = [self] {
        if (!self)
            return;
        // The dialog closes first, then the page, past its own guard.
        if (Route *route = routeOf(self)) {
            // Without clearing the guard, closing the route would ask willPop again and bring this
            // dialog back.
            route->setWillPop({});
            // Runs in a later turn of the event loop, once the dialog's callback has returned. The
            // page is the timer's context object, so nothing fires if it is destroyed first.
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    closeRouteOf(self);
            });
        }
    };
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("merge_book_exit");
    pushOverlay(this, OverlayKind::Dialog, new DVDialogReact(o), overlay);
}

void MergeBookFlowPage::_goHome()
{
    Navigator *nav = Navigator::of(this);
    // Pops until one route is left or a pop returns false. The navigator is kept in a local
    // because this page is among the routes being popped, so the loop must not touch the page's
    // members.
    while (nav && nav->depth() > 1 && nav->pop()) { }
}
