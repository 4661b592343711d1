#include "core/snyc/sync_display.h"

#include "core/l10n/message_registry.h"
#include "generated/l10n/s/sync.h"

QString SyncDisplay::entryStatusText(const SyncState &state)
{
    if (!state.running) {
        // One fixed Chinese text in every language, written in the script
        // of a traditional Chinese interface there.
        const std::optional<CatalogueId> c = MessageRegistry::instance().currentCatalogue();
        const bool traditional = c == CatalogueId::ZhTW || c == CatalogueId::ZhHK;
        return traditional ? QStringLiteral("點擊開始同步") : QStringLiteral("点击开始同步");
    }
    const QString text = S::sync_ing();
    if (state.count <= 0)
        return text + QStringLiteral("...");
    return text + QStringLiteral("(") + QString::number(state.count) + QStringLiteral(")...");
}
