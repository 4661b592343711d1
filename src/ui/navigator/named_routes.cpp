#include "ui/navigator/named_routes.h"

#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<QString, RouteBuilder> &builders()
{
    static QHash<QString, RouteBuilder> table;
    return table;
}

Navigator *navigatorFor(QWidget *context)
{
    Navigator *nav = context ? Navigator::of(context) : nullptr;
    return nav ? nav : Navigator::main();
}
} // namespace

void NamedRoutes::define(RouteName name, RouteBuilder builder)
{
    builders().insert(name, std::move(builder));
}

bool NamedRoutes::has(RouteName name)
{
    return builders().contains(name);
}

Route *NamedRoutes::build(RouteName routeName, const QVariantMap &args)
{
    const QString name = routeName;
    const auto it = builders().constFind(name);
    Route *route = it != builders().constEnd() ? (*it)(args) : nullptr;
    if (!route)
        route = pageRoute(name, new PageNotAvailable(name));
    // What the table builds it builds again, with the same arguments.
    route->setRebuilder([name, args]() -> Route * {
        const auto again = builders().constFind(name);
        return again != builders().constEnd() ? (*again)(args) : nullptr;
    });
    return route;
}

QWidget *NamedRoutes::buildContent(RouteName name, const QVariantMap &args)
{
    Route *frame = build(name, args);
    QWidget *content = frame ? frame->content() : nullptr;
    if (content)
        content->setParent(nullptr);
    delete frame;
    if (content) {
        if (auto *close = content->findChild<QWidget *>(QStringLiteral("page_not_available_close")))
            close->hide();
    }
    return content;
}

Route *NamedRoutes::push(RouteName name, const QVariantMap &args, QWidget *context)
{
    Navigator *nav = navigatorFor(context);
    if (!nav)
        return nullptr;
    return nav->push(build(name, args));
}

QCoro::Task<QVariant> NamedRoutes::pushForResult(RouteName name, QVariantMap args, QWidget *context)
{
    QPointer<Navigator> nav = navigatorFor(context);
    if (!nav)
        co_return QVariant();
    co_return co_await nav->pushForResult(build(name, args));
}

QStringList NamedRoutes::definedNames()
{
    return builders().keys();
}

void NamedRoutes::resetForTest()
{
    builders().clear();
}

Route *pageRoute(const QString &name, QWidget *page)
{
    return new Route(RouteKind::Page, name, page);
}
