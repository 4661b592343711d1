/*
 * Keeps a spinner button's visibility in step with the published sync state, while a press raises
 * a toast and leaves the run alone.
 */
#include "ui/sync/sync_ing_action_button.h"

#include "core/functions.h"
#include "core/snyc/sync_display.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s/sync.h"
#include "ui/v2/components/activity_indicator.h"

#include <QHBoxLayout>

SyncIngActionButton::SyncIngActionButton(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("sync_ing_action_button"), QStringLiteral("sync_ing_action_button"));
    setOnTap([] { toast(S::sync_ing()); });
    _indicator = new ActivityIndicator(9, {}, this);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(_indicator);
    connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this] { rebuild(); });
    // The signal reports later changes only, so the state at construction is read here.
    rebuild();
}

void SyncIngActionButton::rebuild()
{
    setVisible(SyncDisplay::actionVisible(syncStateProvider().value()));
}
