// no-unity: compiled on its own so the existing batches stay as they are.
#include "ui/navigator/page_routes.h"

#include "ui/navigator/navigator.h"

#include <QHash>

namespace {
QHash<QString, PageRoutes::Factory> &factories()
{
    static QHash<QString, PageRoutes::Factory> f;
    return f;
}
} // namespace

void PageRoutes::registerPage(const QString &name, Factory factory)
{
    factories().insert(name, std::move(factory));
}

bool PageRoutes::has(const QString &name)
{
    return factories().contains(name);
}

QWidget *PageRoutes::create(const QString &name)
{
    const auto it = factories().constFind(name);
    return it == factories().constEnd() ? nullptr : (*it)();
}

Route *PageRoutes::push(QWidget *from, const QString &name)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !has(name))
        return nullptr;
    return nav->pushPage(create(name), name);
}
