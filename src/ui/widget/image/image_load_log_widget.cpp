/*
 * Shows the log of one picture download as a title row with a clear button, an optional host line
 * and an optional list of steps. The step texts are read once, in the constructor, while the time
 * taken and the host are read again at each measurement and paint. Title, time and host are
 * painted directly; the button and the list are children placed on resize. Sizing, placing and
 * painting repeat the same row arithmetic, so they have to change together.
 */
#include "ui/widget/image/image_load_log_widget.h"

#include "core/image/network_image_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/button/dv_colored_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>

namespace {
constexpr double kOuter = 12;
constexpr double kLineGap = 2;
// A long download reports many steps: past this height they scroll.
constexpr int kMaxStepsHeight = 360;

TextStyle titleStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodyLarge);
    s.size = 16;
    s.weight = 700;
    s.color = themeColor(ColorRole::MainText);
    return s;
}

TextStyle lineStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.color = themeColor(ColorRole::SubtitleText);
    return s;
}

double lineHeight(const TextStyle &s)
{
    return QFontMetricsF(s.font()).height();
}

// The progress rows, painted in one view rather than a widget per row.
class StepsView : public QWidget {
public:
    explicit StepsView(QStringList lines, QWidget *parent = nullptr)
        : QWidget(parent)
        , _lines(std::move(lines))
    {
    }
    // A row is the text height plus 2 above and 2 below, so 10 lines of 16-high text ask for 200.
    // paintEvent uses the same row height.
    QSize sizeHint() const override
    {
        const double row = lineHeight(lineStyle()) + 2 * kLineGap;
        return QSize(240, int(std::ceil(row * _lines.size())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle s = lineStyle();
        p.setFont(s.font());
        p.setPen(s.color);
        const double row = lineHeight(s) + 2 * kLineGap;
        for (int i = 0; i < _lines.size(); ++i) {
            const QRectF r(0, i * row + kLineGap, width(), row - 2 * kLineGap);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, _lines[i]);
        }
    }

private:
    QStringList _lines;
};
} // namespace

ImageLoadLogWidget::ImageLoadLogWidget(
    std::shared_ptr<const ImageLoadLog> log, std::function<void()> onCacheCleared, QWidget *parent)
    : QWidget(parent)
    , _log(std::move(log))
    , _onCacheCleared(std::move(onCacheCleared))
{
    setObjectName(QStringLiteral("image_load_log"));
    _clear = DVSecondaryButton::small(
        QStringLiteral("清除缓存"), [this] { _clearCache(); }, QStringLiteral("image_load_log_clear_cache"));
    _clear->setParent(this);
    const QStringList lines = stepLines();
    // Without steps _scroll stays null, which sizeHint and resizeEvent test before using it.
    if (!lines.isEmpty()) {
        _scroll = new QScrollArea(this);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setWidgetResizable(true);
        _scroll->viewport()->setAutoFillBackground(false);
        auto *steps = new StepsView(lines);
        steps->setAutoFillBackground(false);
        _scroll->setWidget(steps);
    }
}

std::optional<QString> ImageLoadLogWidget::subtitle() const
{
    // A download without an end time has no subtitle. A start of 1000 and an end of 1350 give
    // 350ms.
    if (!_log || !_log->endTime)
        return std::nullopt;
    return QStringLiteral("耗时 ") + QString::number(*_log->endTime - _log->startTime) + QStringLiteral("ms");
}

std::optional<QString> ImageLoadLogWidget::hostLine() const
{
    // A local file has no log and so no host to name.
    if (!_log)
        return std::nullopt;
    return _log->hostLine();
}

QStringList ImageLoadLogWidget::stepLines() const
{
    QStringList out;
    if (_log && _log->progress)
        for (const ImageLoadProgress &step : *_log->progress)
            out << step.toString();
    return out;
}

void ImageLoadLogWidget::_clearCache()
{
    if (!_log)
        return;
    // Both calls go by the log's url, and the callback comes last, so an owner that loads the
    // picture again from it does so after both.
    NetworkImageCache &cache = NetworkImageCache::instance();
    cache.removeFile(_log->url);
    cache.evict(_log->url);
    if (_onCacheCleared)
        _onCacheCleared();
}

double ImageLoadLogWidget::headerHeight() const
{
    // Title 20, subtitle 16 and button 30 give 36; a host line of 16 then adds 20, making 56. The
    // button counts only when it is taller than the text lines beside it.
    double h = lineHeight(titleStyle());
    if (subtitle())
        h += lineHeight(lineStyle());
    h = std::max(h, double(_clear->sizeHint().height()));
    if (hostLine())
        h += lineHeight(lineStyle()) + 2 * kLineGap;
    return h;
}

QSize ImageLoadLogWidget::sizeHint() const
{
    // A header of 56 and steps of 200 give 24 + 56 + 200 = 280; steps taller than 360 count as
    // 360.
    double h = 2 * kOuter + headerHeight();
    if (_scroll)
        h += std::min(kMaxStepsHeight, _scroll->widget()->sizeHint().height());
    return QSize(300, int(std::ceil(h)));
}

void ImageLoadLogWidget::resizeEvent(QResizeEvent *)
{
    const QSize b = _clear->sizeHint();
    // Has to equal the row height in paintEvent, otherwise the button and the title are no longer
    // centred on the same line.
    const double titleBlock = lineHeight(titleStyle()) + (subtitle() ? lineHeight(lineStyle()) : 0);
    const double rowH = std::max(titleBlock, double(b.height()));
    _clear->setGeometry(
        int(width() - kOuter - b.width()), int(kOuter + (rowH - b.height()) / 2), b.width(), b.height());
    if (_scroll) {
        // Rounded up so the list starts below the painted host line. In a widget too short for the
        // header the list gets height 0 instead of a negative one.
        const int top = int(std::ceil(kOuter + headerHeight()));
        _scroll->setGeometry(
            int(kOuter), top, int(width() - 2 * kOuter), std::max(0, height() - top - int(kOuter)));
    }
}

void ImageLoadLogWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle title = titleStyle();
    const TextStyle line = lineStyle();
    // Keeps 8 between the text and the button: a width of 300 and a button of 80 leave 300 - 24 -
    // 80 - 8 = 188.
    const double textW = width() - 2 * kOuter - _clear->sizeHint().width() - 8;
    const double titleBlock = lineHeight(title) + (subtitle() ? lineHeight(line) : 0);
    const double rowH = std::max(titleBlock, double(_clear->sizeHint().height()));
    double y = kOuter + (rowH - titleBlock) / 2;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRectF(kOuter, y, textW, lineHeight(title)), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("加载日志"));
    y += lineHeight(title);
    p.setFont(line.font());
    p.setPen(line.color);
    if (const auto sub = subtitle())
        p.drawText(QRectF(kOuter, y, textW, lineHeight(line)), Qt::AlignLeft | Qt::AlignVCenter, *sub);
    if (const auto host = hostLine()) {
        // Starts below the whole first row, so it can run under the button at full width; a long
        // host loses its middle and keeps both ends.
        const double hy = kOuter + rowH + kLineGap;
        p.drawText(QRectF(kOuter, hy, width() - 2 * kOuter, lineHeight(line)),
            Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(*host, Qt::ElideMiddle, int(width() - 2 * kOuter)));
    }
}
