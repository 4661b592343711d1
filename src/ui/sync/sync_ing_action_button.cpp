#include "ui/sync/sync_ing_action_button.h"

#include "core/functions.h"
#include "core/snyc/sync_display.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "ui/v2/components/activity_indicator.h"

#include <QHBoxLayout>
#include <QMouseEvent>

SyncIngActionButton::SyncIngActionButton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sync_ing_action_button"));
    setAccessibleName(objectName());
    setCursor(Qt::PointingHandCursor);
    _indicator = new ActivityIndicator(9, {}, this);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(_indicator);
    connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this] { rebuild(); });
    rebuild();
}

void SyncIngActionButton::rebuild() { setVisible(SyncDisplay::actionVisible(syncStateProvider().value())); }

void SyncIngActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toast(S::current().sync_ing());
}
