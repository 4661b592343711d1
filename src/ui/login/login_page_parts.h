#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;
class DVTappable;

// The pieces the sign-in, verification and registration pages share.
namespace LoginPageParts {
// App bar (close icon, or a back button with `title`), the card background,
// and a scrolling, width-limited body; returns the body's column.
QVBoxLayout *scaffold(QWidget *page, std::optional<QString> title, bool closeIcon, bool divider = false);
// Lets the scrolling body grow to what its column needs.
void finish(QVBoxLayout *column);
// The page opens with the keyboard in `field`. Not a focus proxy: that
// would drop the controls before the field from the Tab order.
void focusFirst(QWidget *page, QWidget *field);
// The heading in the largest display style made `smaller` points smaller.
QLabel *heading(const QString &text, double smaller, QWidget *parent);
// A text button in the secondary colour.
DVTappable *textButton(const QString &text, const QString &id, bool underlined, std::function<void()> onTap,
    QWidget *parent = nullptr);
// "Have no account?" and "Sign Up Now", one button for assistive technology.
QWidget *registerRow(QWidget *parent, std::function<void()> onTap);
// A 60 × 1 line, a text and another line, centred.
QWidget *dividerTitle(const QString &text, QWidget *parent);
} // namespace LoginPageParts
