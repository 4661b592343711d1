#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// Opens a page of another feature by its route name, as every page does:
// through the app's link actions (pages this build lacks say so). Tests put
// their own opener in place to see what was asked for.
class BillRoutes {
public:
    using Opener = std::function<void(const QString &page, const QVariantMap &params)>;

    static void open(const QString &page, const QVariantMap &params = {});
    // None restores the app's opener.
    static void setOpenerForTest(Opener opener);
};
