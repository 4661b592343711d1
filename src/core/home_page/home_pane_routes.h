#pragma once

#include "core/routes/route_names.h"

#include <QString>
#include <QVariantMap>

// The page of a navigation key in the right pane, reached by route name so
// that the pane includes none of those pages. "bills" is the pane's own
// desktop home and has no route.
struct HomePaneRoute {
    RouteName name;
    QVariantMap args;
};

// None (an empty name) for "bills"; an unknown key also opens the bills page.
HomePaneRoute homePaneRouteFor(const QString &key);
