#pragma once

#include "ui/v2/components/stat_prop_item_v2.h"

#include <QHash>

struct ShareCard;

// A category icon: a circle in the colour with the icon in white and, with
// sub-categories, the small "more" badge.
StatPropIconPainter categoryIconPainter(const QString &iconUrl, const QColor &color, bool withSub);
// A member's avatar: the picture on light grey, or the name's first
// character on the letter-avatar background.
StatPropIconPainter memberAvatarPainter(const QString &avatarUrl, const QString &userName);
// The first user-perceived character of a name ("" for none).
QString avatarLetter(const QString &userName);

// Lays cards out in two columns, 12 apart both ways.
QWidget *buildShareCardGrid(const QList<QWidget *> &cards, QWidget *parent);
