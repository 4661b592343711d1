#pragma once

#include <QIcon>

// The time-sort button's icon: bars growing down (newest first) or up.
QIcon sortTimeIcon(bool desc);
