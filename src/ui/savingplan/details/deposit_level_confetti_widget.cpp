/*
 * Shows a level message under a cheering picture and plays a confetti burst over both. The panel
 * owns the particle list and moves it; a transparent child layer only draws that list. The first
 * show starts a timed animation whose progress is turned into a count of 60-per-second steps, so
 * the motion follows elapsed time and not how often the callback runs. When the animation ends,
 * the list is emptied and the layer repainted.
 */
#include "ui/savingplan/details/deposit_level_confetti_widget.h"

#include "core/savingplan/saving_plan_level.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <tuple>

using Style = SavingPlanStyle;

namespace {
constexpr double kFramesPerSecond = 60;

// The cheering picture, drawn for each theme.
class CheerPicture : public QWidget {
public:
    explicit CheerPicture(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(int(Style::cheerPicture), int(Style::cheerPicture));
    }

protected:
    // The theme is read at each paint, which picks the dark or the light drawing.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString file = currentTheme().isDark() ? QStringLiteral("assets/icons/cheer_dark.svg")
                                                     : QStringLiteral("assets/icons/cheer.svg");
        const qreal dpr = devicePixelRatioF();
        // Requested in device pixels and drawn into the logical rectangle, so it stays sharp on
        // dense screens: at a ratio of 2 the image has twice the widget's width and height.
        const QImage img = IconPixmapCache::instance().icon(file, (QSizeF(size()) * dpr).toSize());
        if (!img.isNull())
            p.drawImage(QRectF(rect()), img);
    }
};
} // namespace

// Draws the particles over the panel; mouse events pass through it.
class ConfettiLayer : public QWidget {
public:
    explicit ConfettiLayer(DepositLevelConfettiWidget *panel)
        : QWidget(panel)
        , _panel(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The layer fills no background of its own, which leaves the picture and text below
        // visible.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_panel->_particles.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QList<QColor> colors = Style::confettiColors();
        for (const auto &part : _panel->_particles) {
            // Each particle has its own shift and rotation; without save and restore they would
            // add up from one to the next.
            p.save();
            p.translate(part.pos);
            p.rotate(part.angle);
            // The modulo keeps the index in range even if the palette has fewer colours than
            // emitBurst() draws from.
            p.setBrush(colors[part.color % colors.size()]);
            // Flattened as it turns, like a paper strip in the air.
            const double squash = std::abs(std::cos(part.angle * std::numbers::pi / 180));
            // At 60 degrees the cosine is 0.5, so a strip 12 high is drawn 6 high. At 90 degrees
            // it would vanish, and the minimum of 1 keeps a thin line.
            const QSizeF s(part.size.width(), std::max(1.0, part.size.height() * squash));
            // Centred on the translated origin, so the strip turns about its own middle.
            p.drawRect(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()));
            p.restore();
        }
    }

private:
    // A plain pointer is enough: the panel is also the parent and deletes this layer.
    DepositLevelConfettiWidget *_panel;
};

DepositLevelConfettiWidget::DepositLevelConfettiWidget(QString message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("saving_plan_level_alert"));
    // Fills both members before the labels below are built from them.
    std::tie(_title, _body) = SavingPlanLevel::splitMessage(message);
    const Style s = Style::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(Style::cardPadding), int(Style::cardPadding), int(Style::cardPadding), 0);
    column->setSpacing(int(Style::rowGap));
    column->addWidget(new CheerPicture(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(_title, this);
    title->setObjectName(QStringLiteral("saving_plan_level_title"));
    TextStyle ts = textStyleOf(TextRole::BodyLarge, Style::cheerTitleSize, 700);
    title->setFont(ts.font());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *body = new QLabel(_body, this);
    body->setObjectName(QStringLiteral("saving_plan_level_body"));
    body->setFont(s.bodyFont());
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    // A hidden label takes no room in the column, so a message without a body leaves no gap.
    body->setVisible(!_body.isEmpty());
    column->addWidget(body);
    // Kept out of the column layout so that it can cover the whole panel; resizeEvent() gives it
    // its size.
    _layer = new ConfettiLayer(this);
    _layer->raise();
}

QString DepositLevelConfettiWidget::title() const
{
    return _title;
}

QString DepositLevelConfettiWidget::body() const
{
    return _body;
}

void DepositLevelConfettiWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    _layer->setGeometry(rect());
    _layer->raise();
}

// A widget can be shown more than once; start() sets _played, so hiding and showing the panel
// again does not replay the burst.
void DepositLevelConfettiWidget::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!_played)
        start();
}

// Resets the state, emits the first burst at once and then lets the animation drive advanceTo()
// with t running linearly from 0 to 1. Both callbacks check that the panel still exists.
void DepositLevelConfettiWidget::start()
{
    _played = true;
    _playing = true;
    _frame = 0;
    _particles.clear();
    emitBurst();
    QPointer self = this;
    Animations::run(
        this, 0, 1, kDurationMs, QEasingCurve::Linear,
        [self](double t) {
            if (self)
                self->advanceTo(t);
        },
        [self] {
            if (!self)
                return;
            self->_playing = false;
            // Particles still in view at the end are dropped, and the update wipes them from the
            // screen.
            self->_particles.clear();
            self->_layer->update();
        });
}

void DepositLevelConfettiWidget::emitBurst()
{
    QRandomGenerator *r = QRandomGenerator::global();
    // The centre of the cheering picture, which sits at the top of the column below the card
    // padding. It needs the panel's real width, so a burst belongs after the panel has been sized.
    const QPointF origin(width() / 2.0, Style::cardPadding + Style::cheerPicture / 2);
    for (int i = 0; i < kParticlesPerEmission; ++i) {
        Particle part;
        part.pos = origin;
        // A random direction over the full circle and a force from 5 up to 20 give a burst that
        // spreads to all sides.
        const double angle = r->bounded(2 * std::numbers::pi);
        const double force = kMinBlastForce + r->bounded(kMaxBlastForce - kMinBlastForce);
        part.velocity = QPointF(std::cos(angle) * force, std::sin(angle) * force);
        part.size = QSizeF(20 + r->bounded(10.0), 10 + r->bounded(5.0));
        part.spin = -8 + r->bounded(16.0);
        part.angle = r->bounded(360.0);
        part.color = int(r->bounded(5));
        _particles << part;
    }
}

// Moves the simulation to the step that t stands for: t = 0.5 is 1.5 seconds, or step 90. If
// callbacks come late, the loop runs the missed steps one by one; if t is still within the same
// step, nothing moves.
void DepositLevelConfettiWidget::advanceTo(double t)
{
    const int frame = int(t * kDurationMs / 1000.0 * kFramesPerSecond);
    QRandomGenerator *r = QRandomGenerator::global();
    for (; _frame < frame; ++_frame) {
        for (Particle &part : _particles) {
            // Each step keeps 95% of the velocity and adds 2 downwards. A particle rising at -20
            // goes to -17 and moves up 4.25 pixels. Falling speed levels off at 40, where drag
            // takes away the 2 that gravity adds, which is 10 pixels a step.
            part.velocity = part.velocity * (1 - kDrag) + QPointF(0, kGravity * 10);
            part.pos += part.velocity / 4;
            part.angle += part.spin;
        }
        // New particles come at the emission frequency, never in the last second.
        if (_frame < frame - 1 && t < 0.66 && r->generateDouble() < kEmissionFrequency)
            emitBurst();
        // Particles well below the panel are gone.
        _particles.removeIf([h = height()](const Particle &part) { return part.pos.y() > h + 60; });
    }
    _layer->update();
}

QCoro::Task<> DepositLevelConfettiWidget::showAlert(QWidget *context, QString message)
{
    DVDialogV2Options o;
    // The panel draws the message's title itself, so the dialog's own title is hidden.
    o.hideTitle = true;
    o.content = new DepositLevelConfettiWidget(std::move(message));
    o.confirmText = S::common_close();
    o.dismissible = true;
    auto *dialog = new DVDialogV2(std::move(o));
    // Showing the dialog also shows the panel inside it, and that first show starts the confetti.
    auto shown = DVDialogV2::show(context, dialog, QStringLiteral("saving_plan_level_dialog"));
    co_await std::move(shown);
}
