/*
 * Supplies black at opacity 0.12, an alpha of round(30.6) = 31.
 */
#include "ui/v2/styles/floating_shadow_v2.h"

#include "ui/v2/styles/colors_v2.h"

QColor floatingShadowColorV2(const AppTheme &)
{
    return colorWithOpacity(QColor(Qt::black), 0.12);
}
