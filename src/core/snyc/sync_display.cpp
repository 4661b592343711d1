#include "core/snyc/sync_display.h"

#include "generated/l10n/s/sync.h"

QString SyncDisplay::entryStatusText(const SyncState &state, bool offline)
{
    if (!state.running && offline)
        return S::sync_offline();
    if (!state.running)
        return QStringLiteral("点击开始同步");
    const QString text = S::sync_ing();
    if (state.count <= 0)
        return text + QStringLiteral("...");
    return text + QStringLiteral("(") + QString::number(state.count) + QStringLiteral(")...");
}
