/*
 * Builds a floating row of action cells over a host widget and runs the work behind each tap. A
 * tap reads the shared selection from billBatchProvider() and hands it by value to static
 * coroutines, which check it, ask the user, and then push a page or export images. State changes
 * come back through stateChanged to refresh(), and size changes of the host come through the event
 * filter to place(). The coroutines can outlast the panel, so they hold widgets by QPointer across
 * their waits. Function-level statics replace the folder picker, the fetcher and the working
 * folder once set.
 */
#include "ui/batch/bill_batch_operation_panel.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_delete_operation.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/batch/bill_batch_route_observer.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dovane_dialog.h"
#include "utils/logger/logger.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace batch_panel {
// Lives for the whole process and starts empty. pickFolder() tests it on each call, so a change
// takes effect from the next pick.
BillBatchOperationPanel::PickFolder &pickFolderHook()
{
    static BillBatchOperationPanel::PickFolder f;
    return f;
}

BillBatchImageExport::Fetch &fetchHook()
{
    static BillBatchImageExport::Fetch f;
    return f;
}

QString &workingFolderHook()
{
    static QString f;
    return f;
}

// Gives the chosen directory, or nullopt on cancel, which getExistingDirectory reports as an empty
// string. The dialog is modal and widgets can go away before it returns, so callers keep guarded
// pointers across this wait.
QCoro::Task<std::optional<QString>> pickFolder(QWidget *context)
{
    if (pickFolderHook())
        co_return co_await pickFolderHook()(context);
    const QString dir = QFileDialog::getExistingDirectory(context ? context->window() : nullptr);
    if (dir.isEmpty())
        co_return std::nullopt;
    co_return dir;
}

// Returned by value at the start of an export, so a later setFetch() reaches the next export and
// leaves a running one alone.
BillBatchImageExport::Fetch fetcher()
{
    return fetchHook() ? fetchHook() : BillBatchImageExport::cacheFetch();
}

// One action: a 32 icon over its title.
class ActionCell : public DVTappable {
public:
    ActionCell(QString icon, QString title, QWidget *parent)
        : DVTappable(parent)
        , icon(std::move(icon))
        , title(std::move(title))
    {
        setCursor(Qt::PointingHandCursor);
        // A button's own policy is fixed in height with no size hint: the
        // cells would be laid out zero high and never paint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return { 48, BillBatchOperationPanel::kHeight }; }

    QString icon;
    QString title;
    bool highlighted = false; // everything selected: own icon colours, blue title

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || hasFocus()) {
            QPainterPath r;
            r.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            p.fillPath(r, themeColor(ColorRole::SubtleBgV2));
        }
        const qreal dpr = devicePixelRatioF();
        // The icon is asked for in device pixels and then marked with the ratio, so it stays
        // sharp: at a ratio of 1.5 it is 48 by 48 pixels but still covers 32 by 32 units.
        const QSize px(int(32 * dpr), int(32 * dpr));
        const QColor tint = highlighted ? QColor() : themeColor(ColorRole::PrimaryTextV2);
        QImage img = IconPixmapCache::instance().icon(icon, px, tint);
        img.setDevicePixelRatio(dpr);
        const QRectF iconBox((width() - 32) / 2.0, 6, 32, 32);
        p.drawImage(iconBox, img);
        QFont f = currentTheme().font(TextRole::BodySmall);
        f.setPixelSize(12);
        QFontMetricsF fm(f);
        // A title wider than the cell is set smaller instead of being cut. In a cell 56 wide, 52
        // are available; a title measuring 60 at size 12 gives int(12 * 52 / 60) = 10. Size 8 is
        // the floor, and a cell without usable width keeps 12, which avoids a zero or negative
        // size.
        const qreal avail = width() - 4;
        if (fm.horizontalAdvance(title) > avail && avail > 0) {
            f.setPixelSize(std::max(8, int(12 * avail / fm.horizontalAdvance(title))));
        }
        p.setFont(f);
        p.setPen(highlighted ? themeColor(ColorRole::AccentV2) : themeColor(ColorRole::TertiaryTextV2));
        p.drawText(QRectF(2, 40, width() - 4, 18), Qt::AlignCenter, title);
    }
};
} // namespace batch_panel

BillBatchOperationPanel::BillBatchOperationPanel(std::function<void()> onSelectAll,
    std::function<int()> selectableCount, double bottomPadding, QWidget *host)
    : QWidget(host)
    , _onSelectAll(std::move(onSelectAll))
    , _selectableCount(std::move(selectableCount))
    , _bottomPadding(bottomPadding)
{
    setObjectName(QStringLiteral("bill_batch_operation_panel"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(2);
    // One entry per action cell, in the order they sit in the row.
    struct PanelAction {
        const char *id;
        QString icon;
        QString title;
        std::function<void()> tap;
    };
    QPointer<BillBatchOperationPanel> self = this;
    // Select all must stay the first entry, because refresh() picks it by position. Its title is
    // empty here since refresh() writes it together with the count.
    const QList<PanelAction> actions {
        { "batch_select_all", QStringLiteral("assets/tab/multi_check_all.svg"), QString(),
            [self] {
                if (self && self->_onSelectAll)
                    self->_onSelectAll();
            } },
        { "batch_download_pic", QStringLiteral("assets/tab/multi_download_pic.svg"), S::batch_download_pic(),
            [self] {
                fireAndForget(onDownloadAllImages(self, billBatchProvider().state().bills()), "batch.images");
            } },
        { "batch_delete", QStringLiteral("assets/tab/multi_delete.svg"), S::batch_delete_button(),
            [self] { fireAndForget(onDelete(self, billBatchProvider().state().bills()), "batch.delete"); } },
        { "batch_modify", QStringLiteral("assets/tab/multi_edit.svg"), S::batch_modify_button(),
            [self] {
                const BillBatchState &s = billBatchProvider().state();
                fireAndForget(onModify(self, s.selectedCount(), s.bills()), "batch.modify");
            } },
        { "batch_close", QStringLiteral("assets/tab/multi_close.svg"), S::common_close(),
            [] { billBatchProvider().exitSelectionMode(); } },
    };
    for (const PanelAction &s : actions) {
        auto *cell = new batch_panel::ActionCell(s.icon, s.title, this);
        cell->setSemantics(QString::fromLatin1(s.id), s.title);
        cell->setOnTap(s.tap);
        // Equal stretch gives the cells the same width. At the full 312, margins of 24 and four
        // gaps of 2 leave 280, so each of the five gets 56.
        row->addWidget(cell, 1);
        _actions << cell;
    }
    // Connected only once the cells exist, as refresh() needs the first of them. Having the panel
    // as context ends the connection when the panel is destroyed.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] { refresh(); });
    if (host)
        host->installEventFilter(this);
    refresh();
    // The host may already have its final size and send no further resize, so the first placing
    // cannot wait for the event filter.
    place();
}

bool BillBatchOperationPanel::allSelected() const
{
    // No callback or an empty list counts as 0 and gives false; otherwise 0 selected out of 0
    // would show as complete. With 12 selectable bills, 11 selected give false and 12 give true. A
    // selection larger than the selectable count also passes.
    const int selectable = _selectableCount ? _selectableCount() : 0;
    return selectable >= 1 && billBatchProvider().state().selectedCount() >= selectable;
}

// Compares object names and gives null when no cell bears the identifier.
DVTappable *BillBatchOperationPanel::action(const QString &identifier) const
{
    for (DVTappable *a : _actions)
        if (a->objectName() == identifier)
            return a;
    return nullptr;
}

void BillBatchOperationPanel::refresh()
{
    // The cast is unchecked and holds because the constructor fills the list with ActionCell
    // objects alone, select all first.
    auto *all = static_cast<batch_panel::ActionCell *>(_actions.first());
    const bool everything = allSelected();
    all->highlighted = everything;
    all->icon = everything ? QStringLiteral("assets/tab/multi_check_done.svg")
                           : QStringLiteral("assets/tab/multi_check_all.svg");
    all->title = S::common_select_all() + QStringLiteral("(")
        + QString::number(billBatchProvider().state().selectedCount()) + QStringLiteral(")");
    // Set again on each refresh because the cell got an empty title at construction and the count
    // changes with the selection.
    all->setAccessibleName(all->title);
    update();
    for (DVTappable *a : _actions)
        a->update();
}

void BillBatchOperationPanel::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // Keeps 12 free on either side until the maximum width is reached: a host 300 wide gives 276
    // at x 12, one 400 wide gives 312 at x 44. The inner max stops a host narrower than 24 from
    // producing a negative width.
    const int w = std::min(kMaxWidth, std::max(0, host->width() - 24));
    setGeometry((host->width() - w) / 2, host->height() - kHeight - int(_bottomPadding), w, kHeight);
    raise();
}

bool BillBatchOperationPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // False lets the host handle its own resize and show events; the panel only listens in.
    return false;
}

void BillBatchOperationPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 3 leaves room at the sides for the widest shadow layer, which grows by 3. The
    // layers are translucent and overlap, so the shadow is darkest next to the pill and fades
    // outwards, and each is shifted down by 1.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    // Soft shadow under the pill.
    for (int i = 3; i >= 1; --i) {
        QPainterPath s;
        s.addRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), 32 + i, 32 + i);
        QColor c(0, 0, 0, 10);
        p.fillPath(s, c);
    }
    QPainterPath pill;
    pill.addRoundedRect(r, 32, 32);
    p.fillPath(pill, themeColor(ColorRole::CardBgV2));
    p.setPen(QPen(themeColor(ColorRole::DividerV2), 0.5));
    p.drawPath(pill);
}

QCoro::Task<> BillBatchOperationPanel::onModify(QWidget *context, int selectedCount, QList<Bill> bills)
{
    if (bills.isEmpty()) {
        toast(S::batch_select_to_modify());
        co_return;
    }
    // One bill of another user refuses the whole batch: with nine own bills and one foreign,
    // nothing is opened and nothing is dropped silently. The comparison is made only when a login
    // id is known.
    const QString uid = SessionContext::instance().loginUserId();
    if (!uid.isEmpty()
        && std::any_of(bills.begin(), bills.end(), [&](const Bill &b) { return b.userid != uid; })) {
        toast(S::batch_cannot_modify_others());
        co_return;
    }
    // Shared between this coroutine and the dialog's callback. It starts false, so closing the
    // dialog in any way other than confirming ends here.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.onConfirm = [confirmed] { *confirmed = true; };
    QPointer<QWidget> ctx = context;
    co_await DVDialogV2::show(context, DVDialogV2::text(S::batch_modify_warning(), S::batch_modify(), o));
    if (!*confirmed)
        co_return;
    // The route builder in registerBillBatchRoutes() reads these same keys; a renamed key would
    // arrive there as 0 or an empty list. Selection mode is not ended here, and the route observer
    // ignores this route, so it stays on while the page opens.
    QVariantMap args { { QStringLiteral("selectedCount"), selectedCount },
        { QStringLiteral("bills"), QVariant::fromValue(bills) } };
    NamedRoutes::push(Routes::kBatchModify, args, ctx);
}

// The list is taken by value because the selection it came from is ended below, before the bills
// are used. An empty list returns earlier and leaves selection mode on, whereas a refusal over
// ownership comes after it has ended.
QCoro::Task<> BillBatchOperationPanel::onDelete(QWidget *context, QList<Bill> bills)
{
    if (bills.isEmpty()) {
        toast(S::batch_select_to_delete());
        co_return;
    }
    // Ending the selection removes this panel: keep the navigator it sits in.
    QPointer<QWidget> ctx = context ? Navigator::of(context) : nullptr;
    billBatchProvider().exitSelectionMode();
    if (!BillBatchDeleteOperation::ownsAll(bills, SessionContext::instance().loginUserId())) {
        toast(S::batch_cannot_delete_others());
        co_return;
    }
    QVariantMap args { { QStringLiteral("bills"), QVariant::fromValue(bills) } };
    co_await NamedRoutes::pushForResult(Routes::kBillBatchDelete, args, ctx);
}

QCoro::Task<> BillBatchOperationPanel::onDownloadAllImages(QWidget *context, QList<Bill> bills)
{
    const QStringList keys = BillBatchImageExport::imageKeysOf(bills);
    if (keys.isEmpty()) {
        toast(S::batch_no_images());
        co_return;
    }
    // Sheet, loading dialog and picker follow one another, and the panel may be gone before the
    // last of them, so the navigator serves as context for all.
    QPointer<QWidget> ctx = context ? Navigator::of(context) : nullptr;
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 20);
    column->setSpacing(8);
    struct Choice {
        const char *id;
        QString icon;
        QString title;
        QString subtitle;
        int value;
    };
    // The numbers 1 and 2 are what the sheet returns and must match the comparisons after
    // showOverlay(); 0 must stay free, as it stands for no choice.
    const QList<Choice> choices {
        { "batch_save_images", QStringLiteral("assets/icons/ic_pic.svg"), S::batch_save_to_gallery_title(),
            S::batch_save_to_computer(), 1 },
        { "batch_save_zip", QStringLiteral("assets/icons/ic_zip.svg"), S::batch_save_as_zip_title(),
            S::batch_save_as_zip(), 2 },
    };
    for (const Choice &c : choices) {
        auto *rowButton = new DVTappable(body);
        rowButton->setSemantics(QString::fromLatin1(c.id), c.title);
        rowButton->setMinimumHeight(60);
        auto *row = new QHBoxLayout(rowButton);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto *icon = new QLabel(rowButton);
        const qreal dpr = body->devicePixelRatioF();
        // Painted in device pixels, so each measure is multiplied by the ratio, which is set on
        // the image only afterwards. The offset of 9 centres the glyph: (40 - 22) / 2. The inner
        // block ends the painter before the image is used further.
        QImage disc(QSize(int(40 * dpr), int(40 * dpr)), QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        {
            QPainter p(&disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(themeColor(ColorRole::WeakIconV2));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(0, 0, 40 * dpr, 40 * dpr));
            const QImage glyph
                = IconPixmapCache::instance().icon(c.icon, QSize(int(22 * dpr), int(22 * dpr)), Qt::white);
            p.drawImage(QPointF(9 * dpr, 9 * dpr), glyph);
        }
        disc.setDevicePixelRatio(dpr);
        icon->setPixmap(QPixmap::fromImage(disc));
        icon->setFixedSize(40, 40);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *title = new QLabel(c.title, rowButton);
        QFont tf = currentTheme().font(TextRole::TitleSmall);
        tf.setBold(true);
        title->setFont(tf);
        auto *sub = new QLabel(c.subtitle, rowButton);
        sub->setFont(currentTheme().font(TextRole::BodySmall));
        texts->addWidget(title);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        const int value = c.value;
        rowButton->setOnTap([rowButton, value] { closeRouteOf(rowButton, value); });
        column->addWidget(rowButton);
    }
    DVBottomSheetV2::Options frame;
    frame.title = S::common_tips();
    frame.subtitle = S::batch_image_count(QString::number(keys.size()));
    frame.child = body;
    frame.heightFactor = 0.5;
    auto *sheet = new DVBottomSheetV2(std::move(frame));
    OverlayOptions o;
    o.routeName = QStringLiteral("batch_image_save_sheet");
    o.contentPaintsPanel = true;
    const QVariant picked = co_await showOverlay(ctx, OverlayKind::Sheet, sheet, o);
    // A sheet closed without a choice yields a QVariant that converts to 0, so neither export
    // starts.
    if (picked.toInt() == 1)
        co_await goSaveAllImages(ctx, keys);
    else if (picked.toInt() == 2)
        co_await goSaveAsZip(ctx, keys);
}

QCoro::Task<> BillBatchOperationPanel::goSaveAllImages(QWidget *context, QStringList keys)
{
    QPointer<QWidget> ctx = context;
    QPointer<Navigator> nav = Navigator::of(context);
    // Tells whether the loading dialog is still up. The dialog's callback and closeLoading() both
    // clear it, so the route is removed at most once, and only while route and navigator still
    // exist.
    auto open = std::make_shared<bool>(true);
    QPointer<Route> loading = showLoadingDialog(
        context, [open] { *open = false; }, false);
    auto closeLoading = [&] {
        if (*open && loading && nav)
            nav->removeRoute(loading);
        *open = false;
    };
    const std::optional<QString> folder = co_await batch_panel::pickFolder(ctx);
    if (!folder) {
        closeLoading();
        toast(S::batch_image_save_canceled());
        co_return;
    }
    const auto r = co_await BillBatchImageExport::saveAll(keys, *folder, batch_panel::fetcher());
    closeLoading();
    // Three outcomes: no failure, nothing saved, or a mix. With 5 keys of which 3 are saved and 2
    // fail, the last branch reports 3.
    if (r.failed == 0)
        toast(S::save_image_success());
    else if (r.saved == 0)
        toast(S::save_image_failed());
    else
        toast(S::batch_image_save_partial(QString::number(r.saved)));
}

// Collects the images in a working folder first and asks for a destination only when that
// succeeded, so a failed preparation never bothers the user with the picker. The working folder is
// removed on cancel, success and failure alike.
QCoro::Task<> BillBatchOperationPanel::goSaveAsZip(QWidget *context, QStringList keys)
{
    QPointer<QWidget> ctx = context;
    QPointer<Navigator> nav = Navigator::of(context);
    auto open = std::make_shared<bool>(true);
    QPointer<Route> loading = showLoadingDialog(
        context, [open] { *open = false; }, false);
    auto closeLoading = [&] {
        if (*open && loading && nav)
            nav->removeRoute(loading);
        *open = false;
    };
    const QString work = workingFolder();
    // Holds a message on failure and nothing on success. zipFolder() writes to the same variable
    // below, so errors from both steps fall through to the one failure path at the end.
    std::optional<QString> error
        = co_await BillBatchImageExport::prepareZip(keys, work, batch_panel::fetcher());
    if (!error) {
        const QString name = BillBatchImageExport::zipArchiveName(nowSeconds());
        const std::optional<QString> folder = co_await batch_panel::pickFolder(ctx);
        if (!folder) {
            BillBatchImageExport::removeWorkingFolder(work);
            closeLoading();
            toast(S::batch_zip_save_canceled());
            co_return;
        }
        error = BillBatchImageExport::zipFolder(work, *folder + QStringLiteral("/") + name);
        if (!error) {
            BillBatchImageExport::removeWorkingFolder(work);
            closeLoading();
            toast(S::batch_zip_save_location(*folder));
            co_return;
        }
    }
    // Every way out leaves no working folder behind.
    BillBatchImageExport::removeWorkingFolder(work);
    closeLoading();
    logw(QStringLiteral("批量导出压缩包失败 ") + error.value_or(QString()));
    toast(S::batch_zip_save_failed());
}

void BillBatchOperationPanel::setPickFolder(PickFolder pick)
{
    batch_panel::pickFolderHook() = std::move(pick);
}

void BillBatchOperationPanel::setFetch(BillBatchImageExport::Fetch fetch)
{
    batch_panel::fetchHook() = std::move(fetch);
}

void BillBatchOperationPanel::setWorkingFolder(const QString &folder)
{
    batch_panel::workingFolderHook() = folder;
}

QString BillBatchOperationPanel::workingFolder()
{
    // Setting an empty folder brings back the default, as the choice is made on each call.
    const QString &f = batch_panel::workingFolderHook();
    return f.isEmpty() ? BillBatchImageExport::defaultWorkingFolder() : f;
}
