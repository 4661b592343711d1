#include "core/l10n/message_tables.h"

#include "core/l10n/message_registry.h"

QString fillMessage(const Message &message, const QString *args, int argCount)
{
    if (message.segmentCount == 0)
        return QString::fromRawData(reinterpret_cast<const QChar *>(message.text), message.length);
    qsizetype size = 0;
    for (int i = 0; i < message.segmentCount; ++i) {
        const MessageSegment &s = message.segments[i];
        size += s.arg < 0 ? s.length : (s.arg < argCount ? args[s.arg].size() : 3);
    }
    QString out;
    out.reserve(size);
    for (int i = 0; i < message.segmentCount; ++i) {
        const MessageSegment &s = message.segments[i];
        if (s.arg < 0)
            out.append(QStringView(s.text, s.length));
        else if (s.arg < argCount)
            out.append(args[s.arg]);
        else
            out.append(u'{' + QString::number(s.arg) + u'}');
    }
    return out;
}

QString lookupMessage(const MessageTables &tables, int id, const QString *args, int argCount)
{
    if (const std::optional<CatalogueId> catalogue = MessageRegistry::instance().currentCatalogue()) {
        const Message &entry = tables.catalogues[static_cast<int>(*catalogue)][id];
        if (entry.present)
            return fillMessage(entry, args, argCount);
    }
    return fillMessage(tables.defaults[id], args, argCount);
}

int messageKeyId(const MessageTables &tables, QStringView key)
{
    for (int i = 0; i < tables.keyCount; ++i)
        if (key == QLatin1StringView(tables.keyNames[i]))
            return i;
    return -1;
}
