/*
 * Draws a round add button and tells a short press from a long one with a single-shot timer. A
 * press starts the timer; if it fires first, the income callback runs and the release is
 * swallowed, otherwise the release goes on to the base class as an ordinary tap. Keyboard and
 * assistive technology reach the same two callbacks without the timer.
 */
#include "ui/home/mobile/home_add_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/floating_shadow_v2.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace home_add_button_detail {
// Press adds an expense, the custom "Add income" action an income.
class AddButtonAccessible : public QAccessibleWidget {
public:
    explicit AddButtonAccessible(HomeAddButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }
    QStringList actionNames() const override { return { pressAction(), S::a11y_add_income_action() }; }
    void doAction(const QString &name) override
    {
        auto *button = static_cast<HomeAddButton *>(widget());
        if (name == pressAction())
            button->click();
        else if (name == S::a11y_add_income_action())
            button->addIncome();
    }
};

// Qt asks its factories by class name; null for other names lets it go on to the next factory.
QAccessibleInterface *addButtonAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("HomeAddButton") && object && object->isWidgetType())
        return new AddButtonAccessible(static_cast<HomeAddButton *>(object));
    return nullptr;
}
} // namespace home_add_button_detail

HomeAddButton::HomeAddButton(Options options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
    , _timer(new QTimer(this))
{
    // The static makes this run once per process, however many buttons are created.
    static const bool installed = [] {
        QAccessible::installFactory(home_add_button_detail::addButtonAccessible);
        return true;
    }();
    (void)installed;
    setSemantics(_o.identifier, S::a11y_add_bill_btn());
    setAccessibleDescription(S::a11y_add_income_action());
    setToolTip(S::a11y_add_bill_btn());
    _timer->setSingleShot(true);
    _timer->setInterval(kLongPressMs);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Set before the callback, so the release that follows is known to belong to a long press.
        _longFired = true;
        addIncome();
    });
    setOnTap([this] {
        if (_o.onAdd)
            _o.onAdd();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomeAddButton::addIncome()
{
    if (_o.onAddLongPress) {
        // The local copy keeps the callable alive while it runs, even if it leads to this button
        // being deleted.
        const auto act = _o.onAddLongPress;
        act();
    }
}

void HomeAddButton::setScale(double scale)
{
    _scale = std::clamp(scale, 0.0, 1.0);
    update();
}

QSize HomeAddButton::sizeHint() const
{
    // The shadow needs room outside the circle: a diameter of 42 gives a side of 50, so 4 on each
    // side.
    const int d = int(_o.diameter) + (_o.elevated ? 8 : 0);
    return { d, d };
}

void HomeAddButton::mousePressEvent(QMouseEvent *e)
{
    _longFired = false;
    if (e->button() == Qt::LeftButton)
        _timer->start();
    DVTappable::mousePressEvent(e);
}

void HomeAddButton::mouseReleaseEvent(QMouseEvent *e)
{
    _timer->stop();
    if (std::exchange(_longFired, false)) {
        // The long press was the gesture: no tap after it.
        setDown(false);
        e->accept();
        return;
    }
    DVTappable::mouseReleaseEvent(e);
}

void HomeAddButton::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    // A right click is accepted but adds nothing; the keyboard's menu key adds an income.
    if (e->reason() != QContextMenuEvent::Mouse)
        addIncome();
}

void HomeAddButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = _o.diameter / 2.0;
    if (_scale <= 0)
        return;
    // Moving the centre to the origin and back makes the circle shrink towards its middle instead
    // of the top left corner.
    p.translate(c);
    p.scale(_scale, _scale);
    p.translate(-c);
    if (_o.elevated) {
        QColor shade = floatingShadowColorV2(theme);
        // Largest ring first: with a radius of 21 these are 24, 23 and 22, at a third, a half and
        // all of the shadow's alpha, so the shade deepens towards the circle.
        for (int i = 3; i >= 1; --i) {
            QColor ring = shade;
            ring.setAlphaF(shade.alphaF() / i);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawEllipse(c + QPointF(0, 1.5), r + i, r + i);
        }
    }
    QColor fill = theme.color(ColorRole::AccentV2);
    if (isDown())
        fill = fill.darker(110);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    // The plus: two rounded strokes across 0.6 of the icon box.
    const double arm = _o.iconSize * 0.3;
    // An icon size of 26 gives a stroke about 2.4 wide; sizes under 22 stay at 2.
    p.setPen(QPen(
        theme.color(ColorRole::OnAccentV2), std::max(2.0, _o.iconSize / 11.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, 0), c + QPointF(arm, 0));
    p.drawLine(c + QPointF(0, -arm), c + QPointF(0, arm));
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r + 3, r + 3);
    }
}
