#include "ui/toast/toast_overlay.h"

#include "ui/a11y/a11y_semantics.h"
#include "ui/theme/theme_state.h"

#include "ui/base/animations.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
QPointer<ToastOverlay> mainOverlay;

// The top of a stack `total` high in a window `height` high that keeps clear
// of `panel`: centred in the room below it or, when only that fits, above it
// (a bottom sheet's); when neither fits, at the window's edge with more room.
int clearOf(const QRect &panel, int total, int height, int margin)
{
    const int aboveTop = 0;
    const int aboveBottom = panel.top() - margin;
    const int belowTop = panel.bottom() + 1 + margin;
    const int belowBottom = height;
    const int above = aboveBottom - aboveTop;
    const int below = belowBottom - belowTop;
    if (below >= total + margin)
        return belowTop + (below - margin - total) / 2;
    if (above >= total + margin)
        return aboveTop + margin + (above - margin - total) / 2;
    return below >= above ? std::max(0, height - margin - total) : std::min(margin, height - total);
}

class ToastBubble : public QWidget {
public:
    ToastBubble(const OverlayToast &r, QWidget *parent)
        : QWidget(parent)
        , text(r.text)
    {
        setObjectName(QStringLiteral("toast"));
        setAccessibleName(r.text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        background = r.background.value_or(themeColor(ColorRole::ToastBg));
        textColor = r.textColor.value_or(themeColor(ColorRole::ToastText));
        radius = r.radius.value_or(10);
        padding = r.padding.value_or(QMargins(8, 4, 8, 4));
        TextStyle style { static_cast<double>(r.fontSize.value_or(15)), 400, textColor };
        font = style.font();
    }

    QSize bubbleSize(int maxWidth) const
    {
        QFontMetrics fm(font);
        const int inner = std::max(10, maxWidth - padding.left() - padding.right());
        QRect br = fm.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap | Qt::AlignCenter, text);
        return { br.width() + padding.left() + padding.right() + 1,
            br.height() + padding.top() + padding.bottom() };
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, background);
        p.setPen(textColor);
        p.setFont(font);
        p.drawText(rect().marginsRemoved(padding), Qt::TextWordWrap | Qt::AlignCenter, text);
    }

    QString text;
    QColor background, textColor;
    double radius;
    QMargins padding;
    QFont font;
    double opacity = 1;
    bool leaving = false; // fading out: a new toast of the same text may show
};
} // namespace

ToastOverlay::ToastOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toast_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ToastOverlay::showToast(const OverlayToast &request)
{
    if (request.text.isEmpty())
        return;
    // A message still on screen is not stacked again.
    for (auto *c : children()) {
        auto *b = dynamic_cast<ToastBubble *>(c);
        if (b && !b->isHidden() && !b->leaving && b->text == request.text)
            return;
    }
    auto *bubble = new ToastBubble(request, this);
    QPointer<ToastBubble> guard = bubble;
    bubble->show();
    bubble->raise();
    relayout();
    auto fade = [guard](double v) {
        if (guard) {
            guard->opacity = v;
            guard->update();
        }
    };
    Animations::run(bubble, 0, 1, kAnimationMs, QEasingCurve::InCubic, fade);
    const int duration = request.durationMs.value_or(kDefaultDurationMs);
    QPointer<ToastOverlay> self = this;
    QTimer::singleShot(duration, bubble, [guard, self, fade]() {
        if (!guard)
            return;
        guard->leaving = true;
        Animations::run(guard, 1, 0, kAnimationMs, QEasingCurve::InCubic, fade, [guard, self]() {
            if (guard)
                guard->deleteLater();
            if (guard)
                guard->hide();
            if (self)
                self->relayout();
        });
    });
}

QStringList ToastOverlay::visibleTexts() const
{
    QStringList out;
    for (auto *c : children()) {
        auto *b = dynamic_cast<ToastBubble *>(c);
        if (b && b->isVisible())
            out << b->text;
    }
    return out;
}

void ToastOverlay::relayout()
{
    QList<ToastBubble *> bubbles;
    for (auto *c : children()) {
        auto *b = dynamic_cast<ToastBubble *>(c);
        if (b && !b->isHidden())
            bubbles << b;
    }
    const int maxWidth = std::max(40, width() - 48);
    int total = 0;
    QList<QSize> sizes;
    for (auto *b : bubbles) {
        sizes << b->bubbleSize(maxWidth);
        total += sizes.last().height();
    }
    const int gap = 8;
    total += gap * std::max<qsizetype>(0, bubbles.size() - 1);
    int y = (height() - total) / 2;
    if (_clearOf && _clearOf->isVisible()) {
        const QRect panel(mapFromGlobal(_clearOf->mapToGlobal(QPoint(0, 0))), _clearOf->size());
        if (panel.intersects(QRect(0, y, width(), total)))
            y = clearOf(panel, total, height(), gap);
    }
    for (int i = 0; i < bubbles.size(); ++i) {
        const QSize s = sizes[i];
        bubbles[i]->setGeometry((width() - s.width()) / 2, y, s.width(), s.height());
        y += s.height() + gap;
    }
}

void ToastOverlay::resizeEvent(QResizeEvent *)
{
    relayout();
}

bool ToastOverlay::event(QEvent *e)
{
    if (e->type() == QEvent::ChildRemoved)
        QMetaObject::invokeMethod(this, &ToastOverlay::relayout, Qt::QueuedConnection);
    return QWidget::event(e);
}

void ToastOverlay::keepClearOf(QWidget *panel)
{
    if (_clearOf == panel)
        return;
    if (_clearOf)
        _clearOf->removeEventFilter(this);
    _clearOf = panel;
    if (panel)
        panel->installEventFilter(this);
    relayout();
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _clearOf) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            relayout();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

ToastOverlay *ToastOverlay::main()
{
    return mainOverlay;
}

void ToastOverlay::setMain(ToastOverlay *overlay)
{
    mainOverlay = overlay;
}

OverlayToast ToastOverlay::fromCoreRequest(
    const ToastRequest &request, const QString &themeId, bool platformDark)
{
    OverlayToast t;
    t.text = request.text;
    t.durationMs = request.durationMs;
    if (request.error) {
        t.background = themeColor(ColorRole::ToastErrorBg);
        t.textColor = themeColor(ColorRole::ToastText);
        t.radius = 16;
        t.fontSize = 15;
    } else {
        const ToastColors c = toastColorsFor(themeId, platformDark);
        t.background = QColor::fromRgba(c.background);
        t.textColor = QColor::fromRgba(c.text);
    }
    return t;
}

void ToastOverlay::installCoreSink()
{
    setToastSink([](const ToastRequest &request) {
        QPointer<ToastOverlay> overlay = ToastOverlay::main();
        if (!overlay)
            return;
        // Core code may toast from any thread; the overlay lives on the UI thread.
        QMetaObject::invokeMethod(overlay, [overlay, request] {
            if (!overlay)
                return;
            const auto &theme = ThemeState::instance();
            overlay->showToast(fromCoreRequest(request, theme.themeId(), theme.platformDark()));
            if (!request.announceText.isEmpty())
                A11ySemantics::announce(request.announceText, overlay->window());
        });
    });
}
