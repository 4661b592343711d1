/*
 * Shows a card with a status text and a spinner, and starts a synchronisation when tapped. The
 * time of the last run and the way to start one come through Source, whose gaps are filled with
 * the shared synchroniser. Changes of sync state or network both lead to rebuild(), which decides
 * on visibility first and then updates the content. A tap is checked against the last sync time
 * and answered with a toast if it comes too soon.
 */
#include "ui/sync/sync_entry_widget.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/network/request_origin.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_display.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s/common.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {
// Awaits the run and drops its result, giving a plain Task<> to hand to fireAndForget().
QCoro::Task<> startSyncIgnoringResult()
{
    co_await dataSyncerV2().startSync();
}

// Each function is filled in separately, so a caller may replace one and keep the other.
// Afterwards neither is empty, which is why the card calls them without a check.
SyncEntryWidget::Source withDefaults(SyncEntryWidget::Source s)
{
    if (!s.lastSyncSec)
        s.lastSyncSec = [] { return dataSyncerV2().getLastSyncTimeInSec(); };
    if (!s.startSync)
        s.startSync = [] { fireAndForget(startSyncIgnoringResult(), "first sync from the card"); };
    return s;
}
} // namespace

SyncEntryWidget::SyncEntryWidget(bool newStyle, QWidget *parent, Source source)
    : DVTappable(parent)
    , _newStyle(newStyle)
    , _source(withDefaults(std::move(source)))
{
    setSemantics(QStringLiteral("sync_entry_widget"), QStringLiteral("sync_entry_widget"));
    // Looked at after the current event is done, as the card's tap is.
    setOnTap([this] {
        QPointer<SyncEntryWidget> self = this;
        // Naming this as the context makes Qt drop the call if the card is destroyed before the
        // timer fires.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->onTap();
        });
    });
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("sync_entry_status"));
    _indicator = new ActivityIndicator(8, {}, this);
    _indicator->setObjectName(QStringLiteral("sync_entry_indicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(_status);
    row->addStretch(1);
    row->addWidget(_indicator);
    connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this] { rebuild(); });
    connect(&NetworkStatus::instance(), &NetworkStatus::changed, this, [this] { rebuild(); });
    // The label holds its own font and needs the new one set; update() redraws the card's
    // background.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        _status->setFont(currentTheme().font(TextRole::BodyMedium));
        update();
    });
    _status->setFont(currentTheme().font(TextRole::BodyMedium));
    // Has to come after the label and the indicator are created, because rebuild() uses both.
    rebuild();
}

void SyncEntryWidget::rebuild()
{
    const SyncState state = syncStateProvider().value();
    // Returning early leaves the old text and spinner state in place; they are refreshed the next
    // time the card is due to show.
    if (!SyncDisplay::entryVisible(_source.lastSyncSec())) {
        setVisible(false);
        return;
    }
    // Not yet placed (the home builds its cards before it lays them out), a
    // shown widget would be a window of its own that takes the activation
    // from the app's; placed, it shows with its parent.
    if (parentWidget())
        setVisible(true);
    _status->setText(SyncDisplay::entryStatusText(state, NetworkStatus::instance().offline()));
    _indicator->setVisible(state.running);
}

void SyncEntryWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(card, _newStyle ? cardBgColorV2(theme) : theme.color(ColorRole::Card));
}

// Starts a run directly, without the time check that onTap() makes.
void SyncEntryWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _source.startSync();
}

void SyncEntryWidget::onTap()
{
    if (SyncDisplay::tapStartsSync(nowSeconds(), _source.lastSyncSec()))
        _source.startSync();
    else
        toast(S::common_refresh_too_quick());
}
