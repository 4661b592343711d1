#pragma once

#include <QString>

#include <functional>

class QWidget;
class Route;

// Pages that other screens open by route name, so no screen includes
// another page's header. A feature registers its pages at start-up.
class PageRoutes {
public:
    using Factory = std::function<QWidget *()>;

    static void registerPage(const QString &name, Factory factory);
    static bool has(const QString &name);
    // A new page of that name, or none when no page has it.
    static QWidget *create(const QString &name);
    // Pushes the named page on the navigator of `from`; none when the name
    // or the navigator is unknown.
    static Route *push(QWidget *from, const QString &name);
};
