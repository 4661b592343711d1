/*
 * Turns the movement of a scroll area's bars into reports for a listener and into the strength of
 * a fade painted over the top of the content. Each bar's valueChanged builds a notification and
 * hands it to onScroll, which calls the listener and then, for vertical movement, updates the
 * progress. The fade widget keeps no state of its own: it reads the overlay's progress when it
 * paints, so a new value needs just an update.
 */
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"

#include "core/home_page/home_mobile_rules.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QAbstractScrollArea>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

void paintHomeTopGradient(QPainter &p, const QRectF &box, double progress, const QColor &base)
{
    const double a = std::clamp(progress, 0.0, 1.0);
    if (a <= 0)
        return;
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    // Solid under the bar, so its title never lies on a row; the fade is
    // the part below it.
    const double bar = std::min(1.0, HomeV2Scaffold::kAppBarHeight / std::max(1.0, box.height()));
    // Stops are fractions of the box height. For a box 88 high the bar ends at 56 / 88 = 0.64, and
    // the 0.42 stop falls at 0.64 + 0.36 * 0.4 = 0.78, about 69 down. The min and max keep the
    // fraction within 0 to 1 and avoid dividing by zero on an empty box.
    const double stops[4][2] = { { 0, 1 }, { bar, 1 }, { bar + (1 - bar) * 0.4, 0.42 }, { 1, 0 } };
    // The three factors multiply, so a base colour that is already translucent stays so at full
    // progress.
    for (const auto &s : stops)
        g.setColorAt(s[0], colorWithOpacity(base, base.alphaF() * s[1] * a));
    p.fillRect(box, g);
}

namespace {
class TopGradient : public QWidget {
public:
    TopGradient(HomeV2ScrollGradientOverlay *overlay)
        : QWidget(overlay)
        , _overlay(overlay)
    {
        setObjectName(QStringLiteral("home_top_gradient"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintHomeTopGradient(p, rect(), _overlay->progress(), cardBgColorV2(currentTheme()));
    }

private:
    HomeV2ScrollGradientOverlay *_overlay;
};
} // namespace

HomeV2ScrollGradientOverlay::HomeV2ScrollGradientOverlay(
    QWidget *child, QAbstractScrollArea *scroller, bool showGradient, Listener listener, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _showGradient(showGradient)
    , _listener(std::move(listener))
{
    setObjectName(QStringLiteral("home_v2_scroll_overlay"));
    if (_child)
        _child->setParent(this);
    if (_showGradient) {
        _gradient = new TopGradient(this);
        _gradient->raise();
    }
    if (scroller) {
        for (const Qt::Orientation axis : { Qt::Vertical, Qt::Horizontal }) {
            QScrollBar *bar
                = axis == Qt::Vertical ? scroller->verticalScrollBar() : scroller->horizontalScrollBar();
            const int slot = axis == Qt::Vertical ? 0 : 1;
            // Starting from the bar's present value lets the first move be compared with the real
            // position, even if the content is already scrolled.
            _lastValue[slot] = bar->value();
            connect(bar, &QScrollBar::valueChanged, this, [this, axis, slot](int value) {
                HomeV2ScrollNotification n;
                n.axis = axis;
                n.offset = value;
                const int dir = value > _lastValue[slot] ? 1 : value < _lastValue[slot] ? -1 : 0;
                _lastValue[slot] = value;
                // A direction is reported when it differs from the last one on that axis. Moving
                // 0, 40, 90, 70 reports +1, nothing, then -1. The stored direction starts at 0, so
                // the first move counts as a change.
                if (dir != 0 && dir != _direction[slot]) {
                    _direction[slot] = dir;
                    n.directionChange = dir;
                }
                onScroll(n);
            });
        }
    }
}

void HomeV2ScrollGradientOverlay::onScroll(const HomeV2ScrollNotification &n)
{
    // The listener hears both axes, and hears them even when no fade is shown, so this call has to
    // stay ahead of the return below.
    if (_listener)
        _listener(n);
    if (n.axis != Qt::Vertical || !_showGradient)
        return;
    // The old progress goes in with the offset, so the result may depend on both; an unchanged
    // result skips the repaint.
    const double next = HomeMobileRules::gradientProgress(_progress, n.offset);
    if (next == _progress)
        return;
    _progress = next;
    if (_gradient)
        _gradient->update();
}

void HomeV2ScrollGradientOverlay::resizeEvent(QResizeEvent *)
{
    if (_child)
        _child->setGeometry(rect());
    if (_gradient) {
        _gradient->setGeometry(0, 0, width(), kGradientHeight);
        // The child fills the same area, so the fade has to stay above it in the stacking order.
        _gradient->raise();
    }
}
