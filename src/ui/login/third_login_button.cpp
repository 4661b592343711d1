#include "ui/login/third_login_button.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QSvgRenderer>

ThirdLoginButton::ThirdLoginButton(
    int kind, const QString &platformName, const QString &iconAsset, QWidget *parent)
    : DVTappable(parent)
    , _kind(kind)
    , _name(platformName)
    , _icon(iconAsset)
{
    setSemantics(QStringLiteral("login_third_") + QString::number(kind), S::a11y_login_with(platformName));
    setFixedSize(42, 42);
    _spin.setInterval(80);
    connect(&_spin, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
}

void ThirdLoginButton::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    setEnabled(!loading);
    setAccessibleName(loading ? S::a11y_login_with(_name) + QStringLiteral("，") + S::a11y_login_loading()
                              : S::a11y_login_with(_name));
    if (loading)
        _spin.start();
    else
        _spin.stop();
    update();
}

void ThirdLoginButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_loading) {
        const QPointF c = QRectF(rect()).center();
        const QColor ink = themeColor(ColorRole::Hint);
        for (int i = 0; i < 12; ++i) {
            QColor tick = ink;
            tick.setAlphaF(0.15 + 0.85 * double((i + _phase) % 12) / 11.0);
            p.save();
            p.translate(c);
            p.rotate(30.0 * i);
            p.setPen(QPen(tick, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -5), QPointF(0, -10));
            p.restore();
        }
        return;
    }
    QSvgRenderer svg(QStringLiteral(":/") + _icon.mid(QStringLiteral("assets/").size()));
    svg.render(&p, QRectF(rect()));
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ColorRole::AccentV2), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
