/*
 * Shows the credit cards with their grace periods and lets the user choose which of them stay on
 * display. GracePeriodListState holds the data and the mode; the model keeps only the positions of
 * the visible rows, and the delegate paints straight from the state through those positions. After
 * a change of list or mode, refreshView has to run so that the model, the bars and the switch
 * agree with the state again. Confirming the settings writes the choice first and leaves settings
 * mode only if that succeeded. Turning the feature off takes a separate path through a
 * confirmation dialog, which ends by closing the page.
 */
#include "ui/asset/credit/grace_period_list_page.h"

#include "asset/credit/grace_period.h"
#include "asset/credit/grace_period_providers.h"
#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "widgetkit/widget_kit_helper.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Pixel sizes shared by the delegate and the widgets below. With a 12 pixel gap after the icon, a
// row's text begins at 16 + 34 + 12 = 62.
constexpr int kGraceRowHeight = 64;
constexpr int kGraceIcon = 34;
constexpr int kGracePadding = 16;
constexpr int kCheckSize = 20;

// Takes the day from the program's own clock functions, so the labels follow the same notion of
// now as other code that uses them.
QDate graceToday()
{
    return fromSeconds(nowSeconds()).date();
}
} // namespace

// The rows of the list page over its state.
class GracePeriodListModel : public QAbstractListModel {
public:
    explicit GracePeriodListModel(GracePeriodListState *state, QObject *parent)
        : QAbstractListModel(parent)
        , _state(state)
    {
    }
    // Copies the visible positions out of the state. They index into the state's list, so this
    // must run after every change of that list; otherwise a row could point at another card or
    // past the end. The begin and end calls make attached views drop their old indexes.
    void reset()
    {
        beginResetModel();
        _rows = _state->rows();
        endResetModel();
    }
    // Translates a visible row into a position in the state's full list, or -1 when the row is out
    // of range. With _rows = {0, 2, 5}, row 1 gives 2 and row 3 gives -1. Callers have to check
    // for -1 before indexing the list.
    int entryAt(int row) const { return row >= 0 && row < int(_rows.size()) ? _rows[row] : -1; }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the root has rows, and an item has no children.
        return parent.isValid() ? 0 : int(_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int entry = entryAt(index.row());
        if (entry < 0)
            return {};
        const GracePeriodItem &item = _state->list()[entry];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return item.asset.name;
        // An identifier that stays with the card whatever its row is: account 42 gives
        // "grace_period_item_42".
        if (role == Qt::UserRole)
            return QStringLiteral("grace_period_item_") + QString::number(item.asset.assetId);
        return {};
    }
    GracePeriodListState *state() const { return _state; }

private:
    // Not owned; it points at the page's own member.
    GracePeriodListState *_state;
    std::vector<int> _rows;
};

namespace {
class GracePeriodDelegate : public QStyledItemDelegate {
public:
    GracePeriodDelegate(GracePeriodListModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , _model(model)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Only the height matters, as the view stretches a row to its own width.
        return QSize(1, kGraceRowHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int entry = _model->entryAt(index.row());
        if (entry < 0)
            return;
        const GracePeriodListState &state = *_model->state();
        const GracePeriodItem &item = state.list()[entry];
        const AppTheme &theme = currentTheme();
        const QRect r = option.rect;
        // The view uses one painter for all its rows, so the pen, brush and font set here must be
        // undone by the restore at the end. The early return above comes before the save and keeps
        // the two paired.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, cardBgColorV2(theme));
        if (index.row() > 0)
            p->fillRect(QRectF(r.left() + kGracePadding + kGraceIcon + 12, r.top(), r.width(), 0.5),
                theme.color(ColorRole::Divider));
        // The icon: the card's first letter on a soft disc.
        const QRectF icon(
            r.left() + kGracePadding, r.center().y() - kGraceIcon / 2.0, kGraceIcon, kGraceIcon);
        p->setPen(Qt::NoPen);
        p->setBrush(subtleBgColorV2(theme));
        p->drawEllipse(icon);
        const TextStyle name { 15, 500, primaryTextColorV2(theme) };
        const TextStyle small { 12, 400, tertiaryTextColorV2(theme) };
        p->setFont(name.font());
        p->setPen(name.color);
        p->drawText(icon, Qt::AlignCenter, item.asset.name.left(1));

        const double x = icon.right() + 12;
        // `right` is the limit the name may reach, and it moves left as the box or the days text
        // takes its place. In settings mode, a row at x = 0 that is 420 wide starts with 419 - 16
        // = 403, the box begins at 383, the limit becomes 371, and the name gets 371 - 62 = 309
        // pixels.
        double right = r.right() - kGracePadding;
        if (state.settingsMode()) {
            const QRectF box(right - kCheckSize, r.center().y() - kCheckSize / 2.0, kCheckSize, kCheckSize);
            const bool on = state.checked(entry);
            const QColor accent = theme.color(ColorRole::AccentV2);
            // An unchecked box also shows through its outline whether it can be checked at the
            // moment.
            const QColor off
                = state.checkEnabled() ? theme.color(ColorRole::Hint) : theme.color(ColorRole::Disabled);
            p->setPen(QPen(on ? accent : off, 1.5));
            p->setBrush(on ? accent : Qt::transparent);
            p->drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
            if (on) {
                p->setPen(QPen(theme.color(ColorRole::OnAccentV2), 2));
                // The tick, measured inside the 20 pixel box: from (5, 10) down to (8.5, 14) and
                // up to (15, 6).
                p->drawPolyline(QPolygonF({ QPointF(box.left() + 5, box.center().y()),
                    QPointF(box.left() + 8.5, box.bottom() - 6), QPointF(box.right() - 5, box.top() + 6) }));
            }
            right = box.left() - 12;
        } else {
            const QString days = GracePeriodListState::daysText(item);
            p->setFont(name.font());
            p->setPen(name.color);
            // The days text is measured first because the name gets only what is left over. The 14
            // taken off below are 2 pixels of slack for the text and a gap of 12.
            const int w = QFontMetrics(name.font()).horizontalAdvance(days);
            p->drawText(QRectF(right - w - 2, r.top(), w + 2, r.height()),
                int(Qt::AlignRight | Qt::AlignVCenter), days);
            right -= w + 14;
        }
        const QFontMetrics fm(name.font());
        p->setFont(name.font());
        p->setPen(name.color);
        p->drawText(QRectF(x, r.top() + 12, right - x, 22), int(Qt::AlignLeft | Qt::AlignVCenter),
            fm.elidedText(item.asset.name, Qt::ElideRight, int(right - x)));
        // A card without credit info keeps its row and simply has an empty second line.
        const QString label = item.asset.creditInfo
            ? GracePeriod::stateAndPayLabel(*item.asset.creditInfo, graceToday())
            : QString();
        p->setFont(small.font());
        p->setPen(small.color);
        p->drawText(QRectF(x, r.top() + 34, right - x, 18), int(Qt::AlignLeft | Qt::AlignVCenter), label);
        p->restore();
    }

private:
    GracePeriodListModel *_model;
};

// The switch row of settings mode.
class GraceSwitchRow : public QWidget {
public:
    using QWidget::QWidget;
    QWidget *toggle = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The row has no layout, so the switch is placed by hand on each resize, 16 pixels from
        // the right edge and centred vertically. The pointer is null until the page has created
        // the switch.
        if (toggle)
            toggle->move(width() - kGracePadding - toggle->width(), (height() - toggle->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        p.fillRect(rect(), cardBgColorV2(theme));
        const TextStyle t { 15, 500, primaryTextColorV2(theme) };
        p.setFont(t.font());
        p.setPen(t.color);
        // The 80 pixels left free on the right keep the text clear of the switch.
        p.drawText(rect().adjusted(kGracePadding, 0, -80, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
            S::grace_period_switch());
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), theme.color(ColorRole::Divider));
    }
};

class GraceListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(int row)> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The base class finishes its own handling first. The row reported is the one under the
        // pointer at release, and a release on the empty space below the last row has no valid
        // index and is ignored.
        QListView::mouseReleaseEvent(e);
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && index.isValid() && onTap)
            onTap(index.row());
    }
};
} // namespace

// Builds the widgets of both modes once; refreshView then shows those that fit the state. The
// model gets the address of _state, which lives as a member of the page, so the page must not swap
// it for another object.
GracePeriodListPage::GracePeriodListPage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _model(new GracePeriodListModel(&_state, this))
{
    setObjectName(QStringLiteral("grace_period_list_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new GraceSwitchRow(this);
    row->setFixedHeight(56);
    _switch = new DVSwitchV2(
        true, [this](bool on) { onSwitchChanged(on); }, row, QStringLiteral("grace_period_switch"));
    // The switch is in no layout, so it needs its size set here. GraceSwitchRow reads that size
    // when it positions the switch.
    _switch->resize(_switch->sizeHint());
    row->toggle = _switch;
    _switchRow = row;
    column->addWidget(_switchRow);

    auto *view = new GraceListView(this);
    view->setObjectName(QStringLiteral("grace_period_list"));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setModel(_model);
    // A view does not take ownership of its delegate, so the view is made its parent to have both
    // deleted together.
    view->setItemDelegate(new GracePeriodDelegate(_model, view));
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->onTap = [this](int r) { tapRow(r); };
    _list = view;
    column->addWidget(_list, 1);

    _normalBar = new QWidget(this);
    auto *normal = new QHBoxLayout(_normalBar);
    normal->setContentsMargins(kGracePadding, 12, kGracePadding, 16);
    normal->setSpacing(12);
    DVBtnV2::WhiteOptions more;
    more.semanticsIdentifier = QStringLiteral("grace_period_see_more");
    normal->addWidget(DVBtnV2::secondaryWhite(
                          S::common_see_more(), [this] { showGuide(); }, more),
        1);
    DVBtnV2::PrimaryOptions settings;
    settings.semanticsIdentifier = QStringLiteral("grace_period_settings");
    normal->addWidget(DVBtnV2::primary(
                          S::grace_period_setting(), [this] { enterSettings(); }, settings),
        1);
    column->addWidget(_normalBar);

    _settingsBar = new QWidget(this);
    auto *confirmRow = new QHBoxLayout(_settingsBar);
    confirmRow->setContentsMargins(kGracePadding, 12, kGracePadding, 16);
    DVBtnV2::PrimaryOptions confirm;
    confirm.semanticsIdentifier = QStringLiteral("grace_period_confirm");
    QPointer<GracePeriodListPage> self = this;
    confirmRow->addWidget(DVBtnV2::primary(
        S::common_confirm(),
        [self] {
            if (self)
                fireAndForget(self->save(), "grace period save");
        },
        confirm));
    column->addWidget(_settingsBar);

    // Colours are looked up while painting, so a repaint is enough and neither the model nor the
    // widgets need rebuilding.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        update();
        _list->viewport()->update();
    });
    refreshView();
    // Loading starts from the event loop, after the constructor has returned. With `this` as
    // context the timer is dropped if the page is destroyed before it fires.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->load(), "grace period list");
        });
}

QSize GracePeriodListPage::sizeHint() const
{
    return QSize(420, 480);
}

// With the feature switched off nothing is read, and a failed read is treated the same way:
// setList runs in both cases with an empty list. The page may be closed during the wait, so `self`
// is checked before any member is touched again.
QCoro::Task<> GracePeriodListPage::load()
{
    QPointer<GracePeriodListPage> self = this;
    std::vector<GracePeriodItem> list;
    if (GracePeriodProviders::instance().switchOn()) {
        auto loaded = co_await GracePeriod::loadList();
        if (!self)
            co_return;
        if (loaded)
            list = std::move(loaded.value());
    }
    setList(std::move(list));
}

void GracePeriodListPage::setList(std::vector<GracePeriodItem> list)
{
    // The state has to change first, since refreshView copies the visible rows from it.
    _state.setList(std::move(list));
    refreshView();
}

// The one place that brings the widgets in line with the state. Once loaded, normal mode shows the
// list and the two-button bar, while settings mode shows the list, the switch row and the confirm
// bar.
void GracePeriodListPage::refreshView()
{
    // Nothing shows until the list is loaded.
    const bool loaded = _state.loaded();
    _model->reset();
    _list->setVisible(loaded);
    _switchRow->setVisible(loaded && _state.settingsMode());
    _switch->setChecked(_state.switchValue());
    _normalBar->setVisible(loaded && !_state.settingsMode());
    _settingsBar->setVisible(loaded && _state.settingsMode());
    _list->viewport()->update();
}

void GracePeriodListPage::tapRow(int row)
{
    // The tapped row is turned into a list position first, and a row out of range is passed on as
    // -1. The state decides whether the tap counts, and only then is a repaint needed. The rows
    // are not copied again, so they stay in place under the finger.
    if (_state.toggleShown(_model->entryAt(row)))
        _list->viewport()->update();
}

void GracePeriodListPage::enterSettings()
{
    _state.enterSettings();
    refreshView();
}

// Stores the left-out cards, then tells the rest of the program. The event, the provider reload
// and the home widget refresh come after the write, so that whoever reads again finds the new
// rows. If the list has not loaded there is nothing to write, and the remaining steps still run.
QCoro::Task<> GracePeriodListPage::save()
{
    QPointer<GracePeriodListPage> self = this;
    if (_state.loaded()) {
        // The rows live on this device only.
        std::vector<GracePeriodDisable> rows = _state.disableRows();
        // The rows are collected before the coroutine waits, so the write carries the choice as it
        // stood at the moment of confirming.
        auto write = GracePeriod::saveDisabled(std::move(rows));
        const Done saved = co_await std::move(write);
        if (!self)
            co_return;
        if (!saved) {
            // Logged; the settings stay open with the user's choice.
            toast(S::common_operation_failed());
            co_return;
        }
    }
    eventBus().sendEvent(QStringLiteral("grace_period.refresh"));
    _state.leaveSettings();
    refreshView();
    GracePeriodProviders::instance().reload();
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "widget kit refresh");
}

void GracePeriodListPage::onSwitchChanged(bool on)
{
    // The state takes the new value before the user has confirmed, so the rows repaint with it
    // behind the dialog. Cancelling therefore has to set it back to true and refresh, which also
    // moves the switch back.
    _state.setSwitchValue(on);
    _list->viewport()->update();
    if (on)
        return; // switched back on from the settings pages only
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.confirmText = S::common_confirm();
    o.cancelText = S::common_cancel();
    QPointer<GracePeriodListPage> self = this;
    o.onConfirm = [self] {
        if (self)
            self->switchFeatureOff();
    };
    o.onCancel = [self] {
        if (!self)
            return;
        self->_state.setSwitchValue(true);
        self->refreshView();
    };
    auto *dialog = DVDialogV2::text(S::grace_period_close_hint(), S::common_tips(), o);
    // The coroutine takes its values as parameters, not captures. Parameters are copied into the
    // coroutine frame, while captures would live in the temporary lambda and be gone after the
    // first suspension.
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("grace_period_close_dialog"));
        }(this, dialog),
        "grace period close dialog");
}

void GracePeriodListPage::switchFeatureOff()
{
    _state.setSwitchValue(false);
    // The page closes right after this, so there is no refresh for the changed state.
    UserSwitches::switchOff(UserSwitch::GracePeriod, Json(false));
    closeRouteOf(this);
}

void GracePeriodListPage::showGuide()
{
    // The sheet is built only when the builder is called, so no widget is left without an owner if
    // the page is gone before that.
    auto builder = []() -> QWidget * {
        DVBottomSheetV2::Options frame;
        frame.title = S::grace_period();
        frame.child = buildGracePeriodGuideSheet();
        frame.heightFactor = 0.7;
        return new DVBottomSheetV2(std::move(frame));
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("grace_period_guide");
    fireAndForget(
        [](QPointer<QWidget> from, std::function<QWidget *()> b, SheetV2Options o) -> QCoro::Task<> {
            if (from)
                co_await showSheetV2(from, std::move(b), std::move(o));
        }(this, std::move(builder), std::move(options)),
        "grace period guide");
}

void GracePeriodListPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), cardBgColorV2(currentTheme()));
}

namespace {
// One guide item: a coloured marker, a bold title and its text.
class GuideItem : public DVTappable {
public:
    GuideItem(QString title, QString text, QColor marker, QWidget *parent)
        : DVTappable(parent)
        , _title(std::move(title))
        , _text(std::move(text))
        , _marker(std::move(marker))
    {
    }
    // Adds up the same distances that paintEvent draws with: 12 above, the title, 6, the wrapped
    // text, 12 below. A change in one must be made in the other, or the text is cut off. At width
    // 360 the text wraps at 360 - 32 - 14 = 314 pixels. The lower bound of 1 keeps the width
    // positive in very narrow widgets, and 10000 is just tall enough not to limit the wrapping.
    int heightForWidth(int w) const override
    {
        const AppTheme &theme = currentTheme();
        const int textW = std::max(1, w - 2 * kGracePadding - 14);
        int h = 12 + QFontMetrics(TextStyle { 15, 700, {} }.font()).height();
        if (!_text.isEmpty())
            h += 6
                + QFontMetrics(TextStyle { 13, 400, tertiaryTextColorV2(theme) }.font())
                      .boundingRect(QRect(0, 0, textW, 10000), Qt::TextWordWrap, _text)
                      .height();
        return h + 12;
    }
    // Without this the column layout would use the fixed height from sizeHint and not ask again
    // for the real width.
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        const TextStyle title { 15, 700, primaryTextColorV2(theme) };
        const TextStyle body { 13, 400, tertiaryTextColorV2(theme) };
        const int titleH = QFontMetrics(title.font()).height();
        p.setPen(Qt::NoPen);
        p.setBrush(_marker);
        // A bar 4 wide and 12 high, centred on the title line: with a title 20 high it starts at
        // 12 + 4 = 16.
        p.drawRoundedRect(QRectF(kGracePadding, 12 + (titleH - 12) / 2.0, 4, 12), 2, 2);
        p.setFont(title.font());
        p.setPen(title.color);
        p.drawText(QRect(kGracePadding + 14, 12, width() - 2 * kGracePadding - 14, titleH),
            int(Qt::AlignLeft | Qt::AlignVCenter), _title);
        if (_text.isEmpty())
            return;
        p.setFont(body.font());
        p.setPen(body.color);
        p.drawText(QRect(kGracePadding + 14, 12 + titleH + 6, width() - 2 * kGracePadding - 14, height()),
            int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, _text);
    }

private:
    QString _title;
    QString _text;
    QColor _marker;
};
} // namespace

// Returns a widget without a parent, so the caller has to place it in an owner, as showGuide does
// through the sheet's `child`.
QWidget *buildGracePeriodGuideSheet()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    const AppTheme &theme = currentTheme();
    // Paired with the items below by position, so an added item needs its own colour here or the
    // loop reads past the end.
    const QColor markers[] = { theme.color(ColorRole::AccentV2), theme.color(ColorRole::Secondary),
        theme.color(ColorRole::Error), theme.color(ColorRole::Hint) };
    struct Item {
        QString id, title, text;
    };
    const Item items[] = {
        { QStringLiteral("grace_period_guide_1"), S::grace_period_guide_1(),
            S::grace_period_guide_1_content() },
        { QStringLiteral("grace_period_guide_2"), S::grace_period_guide_2(),
            S::grace_period_guide_2_content() },
        { QStringLiteral("grace_period_guide_4"), S::grace_period_guide_4(),
            S::grace_period_guide_4_content() },
        { QStringLiteral("grace_period_guide_3"), S::grace_period_guide_3(), QString() },
    };
    int i = 0;
    for (const Item &item : items) {
        auto *line = new GuideItem(item.title, item.text, markers[i++], body);
        line->setSemantics(item.id, item.title);
        column->addWidget(line);
        if (item.id == QLatin1String("grace_period_guide_3")) {
            QPointer<QWidget> held = line;
            // The sheet closes before the help page opens. Opening needs only the URL, which is
            // passed by value, so it does not depend on the item still existing.
            line->setOnTap([held] {
                if (held)
                    closeRouteOf(held);
                const QString url = DeploySettings::value(QStringLiteral("help_site_url"))
                    + QString::fromLatin1(GracePeriodListPage::kGuidePath);
                fireAndForget([](QString u) -> QCoro::Task<> { co_await openUrlOrSay(u); }(url),
                    "grace period help page");
            });
        }
    }
    // Takes up the spare height, which keeps the items together at the top.
    column->addStretch(1);
    return body;
}
