/*
 * Measures and paints the yearly card with free functions that both the widget and the exported
 * picture use, so the two show the same content. yearCardHeight() adds up the header, grid and
 * footer, and paintYearCard() walks through the same parts from top to bottom. They share the
 * small helpers for text width, sentence height and grid height, and a change of spacing in one
 * must be matched in the other. The sizes come from YearCardMetrics, chosen by the width of the
 * window and not of the card.
 */
#include "ui/share/yearcard/year_card_widget.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace {
constexpr double kGridGap = 12;
constexpr double kGridBottom = 24;
constexpr double kFooterPadding = 16;
constexpr double kCellRadius = 12;
constexpr double kCellIcon = 24;
constexpr double kRingWidth = 6;
constexpr double kStarSmall = 12;
constexpr double kStarLarge = 32;
constexpr double kCompactWidth = 375;

QFont font(double size, bool bold)
{
    TextStyle s;
    s.size = size;
    s.weight = bold ? 700 : 400;
    return s.font();
}

QString titleText(const YearCardConfig &c)
{
    return QString::number(c.year) + QLatin1Char(' ') + S::share_card_title_year();
}

// The wrapped sentence's height in a width, at a line height of 1.5.
double sentenceHeight(const QString &text, double width)
{
    const QFontMetricsF fm(font(16, true));
    // The 10000 is just room to wrap into. The measured height is turned into a line count of at
    // least one, and each line then takes 16 * 1.5 = 24, so two lines give 48.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text);
    return std::max(1.0, std::ceil(r.height() / fm.lineSpacing())) * 16 * 1.5;
}

// What is left beside the avatar, its two rings on both sides and a gap of 12. With the default
// sizes a card 352 wide leaves 352 - 48 - 12 - 64 - 24 = 204.
double headerTextWidth(double width, const YearCardMetrics &m)
{
    return width - 2 * m.side - 12 - m.avatar - 2 * 2 * kRingWidth;
}

// Two cells per row, with an odd last item taking a row of its own. At width 352 with default
// sizes a cell is 146 wide and about 56.2 high, so five items make three rows and about 192.5 with
// the two gaps. No items give 0.
double gridHeight(double width, int items, const YearCardMetrics &m)
{
    const double cellW = (width - 2 * m.side - kGridGap) / 2;
    const double cellH = cellW / m.cellAspect;
    const int rows = (items + 1) / 2;
    return rows * cellH + std::max(0, rows - 1) * kGridGap;
}

double footerHeight()
{
    return kFooterPadding * 2 + QFontMetricsF(font(18, true)).height();
}

// Draws the star 12 and 32 high from the same corner, tinted in the given colour. Each is prepared
// at double size and scaled down when drawn.
void paintStar(QPainter &p, QPointF topLeft, const QColor &color)
{
    for (const double h : { kStarSmall, kStarLarge }) {
        QImage star(int(h * 2), int(h * 2), QImage::Format_ARGB32_Premultiplied);
        star.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn with the outer one.
            QPainter sp(&star);
            NetworkImageWrapper::paintCached(
                sp, QRectF(0, 0, h * 2, h * 2), QStringLiteral("assets/share/year_card_star.svg"));
            // SourceIn keeps the star's transparency and replaces its colour, which is why the
            // image has to start out transparent.
            sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            sp.fillRect(star.rect(), color);
        }
        p.drawImage(QRectF(topLeft, QSizeF(h, h)), star);
    }
}
} // namespace

// The fields not set here keep the defaults of the struct. A window of exactly 375 still gets the
// compact set.
YearCardMetrics YearCardMetrics::forWidth(double windowWidth)
{
    YearCardMetrics m;
    if (windowWidth <= kCompactWidth) {
        m.side = 16;
        m.headerMargin = 24;
        m.titleGap = 4;
        m.avatar = 56;
        m.cellAspect = 3.0;
    }
    return m;
}

double yearCardHeight(double width, const YearCardConfig &config, const YearCardMetrics &m)
{
    const double title = QFontMetricsF(font(20, true)).height();
    const double textH = title + m.titleGap + sentenceHeight(config.regSentence(), headerTextWidth(width, m));
    // The header is at least as high as the avatar with its rings: 64 + 24 = 88 by default, or 160
    // with both margins.
    const double header = std::max(textH, m.avatar + 4 * kRingWidth) + 2 * m.headerMargin;
    return header + gridHeight(width, int(config.getItems().size()), m) + kGridBottom + footerHeight();
}

void paintYearCard(QPainter &p, const QRectF &rect, const YearCardConfig &config, const YearCardTheme &theme,
    const YearCardMetrics &m, const QString &avatarUrl)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect, Qt::white);
    // The theme colour lies on white, so any transparency in it shows white and not what was
    // behind the card.
    p.fillRect(rect, theme.bgColor);
    const double width = rect.width();
    const double left = rect.left() + m.side;

    // Header: title row with the star, the sentence, the avatar.
    const QFont titleFont = font(20, true);
    const QFontMetricsF tfm(titleFont);
    const double textW = headerTextWidth(width, m);
    double y = rect.top() + m.headerMargin;
    p.setFont(titleFont);
    p.setPen(theme.color);
    const QString title = titleText(config);
    p.drawText(QRectF(left, y, textW, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The star follows the measured end of the title by 4 and is raised by 4 above its row.
    paintStar(p, QPointF(left + tfm.horizontalAdvance(title) + 4, y - 4), theme.color);
    y += tfm.height() + m.titleGap;
    const QString sentence = config.regSentence();
    const double sentenceH = sentenceHeight(sentence, textW);
    p.setFont(font(16, true));
    p.drawText(
        QRectF(left, y, textW, sentenceH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, sentence);
    const double textBlock = tfm.height() + m.titleGap + sentenceH;
    const double avatarBox = m.avatar + 4 * kRingWidth;
    const double headerH = std::max(textBlock, avatarBox);
    // The avatar is centred on the taller of text and avatar box, while the text stays at the top
    // margin.
    const QPointF centre(rect.right() - m.side - avatarBox / 2, rect.top() + m.headerMargin + headerH / 2);
    p.setPen(Qt::NoPen);
    // Three discs from the outside in, with default radii 44, 38 and 32. The two translucent ones
    // leave rings 6 wide, and the inner ring looks denser because it lies over the outer disc.
    p.setBrush(QColor::fromRgba(0x33FFFFFF));
    p.drawEllipse(centre, avatarBox / 2, avatarBox / 2);
    p.setBrush(QColor::fromRgba(0x66FFFFFF));
    p.drawEllipse(centre, m.avatar / 2 + kRingWidth, m.avatar / 2 + kRingWidth);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, m.avatar / 2, m.avatar / 2);
    // With no address the white disc stays as the placeholder.
    if (!avatarUrl.isEmpty()) {
        QPainterPath clip;
        clip.addEllipse(centre, m.avatar / 2, m.avatar / 2);
        // A nested save keeps the round clip from affecting the grid and the footer.
        p.save();
        p.setClipPath(clip);
        NetworkImageWrapper::paintCached(
            p, QRectF(centre.x() - m.avatar / 2, centre.y() - m.avatar / 2, m.avatar, m.avatar), avatarUrl);
        p.restore();
    }

    // The grid of figures, row by row.
    y = rect.top() + m.headerMargin * 2 + headerH;
    const QList<CardDataItem> items = config.getItems();
    const double cellW = (width - 2 * m.side - kGridGap) / 2;
    const double cellH = cellW / m.cellAspect;
    const QFont valueFont = font(16, true);
    const QFont labelFont = font(13, false);
    // The column is i % 2 and the row i / 2 in whole numbers, so item 3 lands in the second column
    // of the second row.
    for (int i = 0; i < items.size(); ++i) {
        const QRectF cell(
            left + (i % 2) * (cellW + kGridGap), y + (i / 2) * (cellH + kGridGap), cellW, cellH);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.itemBoxColor());
        p.drawRoundedRect(cell, kCellRadius, kCellRadius);
        const QRectF icon(cell.left() + 12, cell.center().y() - kCellIcon / 2, kCellIcon, kCellIcon);
        NetworkImageWrapper::paintCached(p, icon, items[i].image);
        const double textLeft = icon.right() + 8;
        // In a cell 146 wide the text starts at 12 + 24 + 8 = 44 and ends 4 before the edge,
        // leaving 98; longer values and labels are cut with an ellipsis.
        const double textWidth = cell.right() - 4 - textLeft;
        const QFontMetricsF vfm(valueFont), lfm(labelFont);
        const double block = vfm.height() + lfm.height();
        double ty = cell.center().y() - block / 2;
        p.setFont(valueFont);
        p.setPen(theme.valueColor());
        p.drawText(QRectF(textLeft, ty, textWidth, vfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            vfm.elidedText(items[i].value, Qt::ElideRight, textWidth));
        ty += vfm.height();
        p.setFont(labelFont);
        p.setPen(theme.subTextColor);
        p.drawText(QRectF(textLeft, ty, textWidth, lfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            lfm.elidedText(items[i].label, Qt::ElideRight, textWidth));
    }
    y += gridHeight(width, int(items.size()), m) + kGridBottom;

    // The footer band.
    const QRectF footer(rect.left(), y, width, rect.bottom() - y);
    // The band reaches to the bottom of the rectangle, so the fraction gained by rounding the
    // widget's height up ends in the footer and leaves no strip.
    p.fillRect(footer, theme.footerColor());
    // This colour comes from the application's theme, not from the card's own.
    p.setPen(currentTheme().color(ColorRole::OnSecondary));
    const QRectF inner = footer.adjusted(m.side, kFooterPadding, -m.side, -kFooterPadding);
    p.setFont(font(18, true));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, S::app_name());
    p.setFont(font(14, false));
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, S::app_slogan());
    p.restore();
}

QImage renderYearCard(const YearCardConfig &config, const YearCardTheme &theme, double width,
    const YearCardMetrics &m, double devicePixelRatio, const QString &avatarUrl)
{
    const double height = yearCardHeight(width, config, m);
    QImage image(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio)),
        QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so painting uses logical units: a card 352 wide at ratio
    // 2 fills 704 pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    paintYearCard(p, QRectF(0, 0, width, height), config, theme, m, avatarUrl);
    return image;
}

YearCardWidget::YearCardWidget(YearCardConfig config, YearCardTheme theme, QWidget *parent)
    : QWidget(parent)
    , _config(std::move(config))
    , _theme(std::move(theme))
{
    setObjectName(QStringLiteral("year_card"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void YearCardWidget::setConfig(YearCardConfig config)
{
    _config = std::move(config);
    // Other figures or another sentence can change the height; setTheme() needs only a repaint.
    updateGeometry();
    update();
}

void YearCardWidget::setTheme(YearCardTheme theme)
{
    _theme = std::move(theme);
    update();
}

// Uses the window's width, so the same card can measure differently after moving into another
// window. Without a parent the widget is its own window.
YearCardMetrics YearCardWidget::metrics() const
{
    return YearCardMetrics::forWidth(window() ? window()->width() : width());
}

QString YearCardWidget::avatarUrl() const
{
    return _config.avatarUrl.value_or(QString());
}

// Paints the card anew at its present width instead of grabbing the screen, so masks and scrolling
// do not affect the picture.
QImage YearCardWidget::capture() const
{
    const double dpr = screen() ? screen()->devicePixelRatio() : devicePixelRatioF();
    return renderYearCard(_config, _theme, width(), metrics(), dpr, avatarUrl());
}

int YearCardWidget::heightForWidth(int width) const
{
    // Rounded up so that the last fraction of a pixel is not cut off.
    return int(std::ceil(yearCardHeight(width, _config, metrics())));
}

QSize YearCardWidget::sizeHint() const
{
    return { 360, heightForWidth(360) };
}

void YearCardWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintYearCard(p, QRectF(rect()), _config, _theme, metrics(), avatarUrl());
}
