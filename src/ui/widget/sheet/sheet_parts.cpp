#include "ui/widget/sheet/sheet_parts.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kEmptyIconSize = 64;
constexpr int kEmptyPaddingH = 24;
constexpr int kEmptyPaddingV = 32;
constexpr int kEmptyIconGap = 16;
} // namespace

SheetCloseCircleButton::SheetCloseCircleButton(std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("bottom_sheet_close_button"), S::common_close());
    setToolTip(S::common_close());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

void SheetCloseCircleButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min(width(), height());
    const QRectF circle(QRectF(rect()).center() - QPointF(d / 2, d / 2), QSizeF(d, d));
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::Canvas));
    p.drawEllipse(circle);
    paintClearIcon(p, circle.adjusted(4, 4, -4, -4), theme.color(ColorRole::Hint));
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void paintCheckCircle(QPainter &p, const QRectF &box, const QColor &color)
{
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
    QPainterPath tick;
    tick.moveTo(r.left() + 0.29 * s, r.top() + 0.52 * s);
    tick.lineTo(r.left() + 0.44 * s, r.top() + 0.66 * s);
    tick.lineTo(r.left() + 0.72 * s, r.top() + 0.37 * s);
    // The tick is cut out of the disc, so it shows whatever lies below.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.restore();
}

void paintTintedIcon(QPainter &p, const QIcon &icon, const QRectF &box, const QColor &color)
{
    if (icon.isNull() || box.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage img = icon.pixmap((box.size() * dpr).toSize())
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter ip(&img);
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), color);
    }
    p.drawImage(box, img);
}

void paintSheetPicture(QPainter &p, const QRectF &box, const QString &url)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage img = IconPixmapCache::instance().icon(url, (box.size() * dpr).toSize());
    if (!img.isNull())
        p.drawImage(box, img);
}

ListSheetEmptyHint::ListSheetEmptyHint(std::optional<QString> hint, bool isV2, QWidget *parent)
    : QWidget(parent)
    , _hint(hint && !hint->isEmpty() ? *hint : S::common_no_data())
    , _isV2(isV2)
{
    setObjectName(QStringLiteral("list_sheet_empty_hint"));
    setAccessibleName(_hint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ListSheetEmptyHint::sizeHint() const
{
    const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
    return { fm.horizontalAdvance(_hint) + 2 * kEmptyPaddingH,
        int(kEmptyIconSize) + kEmptyIconGap + fm.height() + 2 * kEmptyPaddingV };
}

void ListSheetEmptyHint::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = theme.font(TextRole::BodyMedium);
    const QFontMetrics fm(font);
    const double blockH = kEmptyIconSize + kEmptyIconGap + fm.height();
    const double top = (height() - blockH) / 2;
    // An empty tray: a rounded box with a notch, in the hint colour.
    const QColor line = _isV2 ? theme.color(ColorRole::WeakIconV2) : theme.color(ColorRole::Hint);
    const QRectF icon(width() / 2.0 - kEmptyIconSize / 2, top, kEmptyIconSize, kEmptyIconSize);
    const QRectF tray = icon.adjusted(8, 22, -8, -10);
    p.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tray, 6, 6);
    QPainterPath notch;
    notch.moveTo(tray.left(), tray.top() + tray.height() * 0.45);
    notch.lineTo(tray.left() + tray.width() * 0.3, tray.top() + tray.height() * 0.45);
    notch.lineTo(tray.left() + tray.width() * 0.38, tray.top() + tray.height() * 0.62);
    notch.lineTo(tray.right() - tray.width() * 0.38, tray.top() + tray.height() * 0.62);
    notch.lineTo(tray.right() - tray.width() * 0.3, tray.top() + tray.height() * 0.45);
    notch.lineTo(tray.right(), tray.top() + tray.height() * 0.45);
    p.drawPath(notch);
    p.setFont(font);
    p.setPen(theme.color(ColorRole::Hint));
    p.drawText(
        QRectF(kEmptyPaddingH, icon.bottom() + kEmptyIconGap, width() - 2 * kEmptyPaddingH, fm.height()),
        Qt::AlignCenter, _hint);
}
