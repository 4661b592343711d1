#pragma once

#include "ui/theme/app_theme.h"
#include "ui/widget/action_item.h"

#include <QIcon>

class QPainter;

// Small pieces the list and tips sheets are made of.

// Space kept below the last element of a sheet: the system's bottom inset,
// at least this much.
inline constexpr int kSheetBottomSafeArea = 24;

// An icon drawn as a shape in one colour.
void paintTintedIcon(QPainter &p, const QIcon &icon, const QRectF &box, const QColor &color);

// The check-circle that marks the chosen option.
void paintCheckCircle(QPainter &p, const QRectF &box, const QColor &color);
