#pragma once

#include "common/records/tag.h"

#include <QColor>

// A tag's colour for the screens; none when it has none or it is not a colour.
inline std::optional<QColor> tagColor(Tag &tag)
{
    const std::optional<quint32> argb = tag.getTagArgb();
    if (!argb)
        return std::nullopt;
    return QColor::fromRgba(*argb);
}
