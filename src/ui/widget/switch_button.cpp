/*
 * Builds a row of checkable labels on a rounded track and reports taps by index. Each segment's
 * tap goes through handleTap() to the caller's callback, which leaves _selected alone; the
 * highlight is set from outside through setSelectedIndex(). The track and the unselected segments
 * share one colour, so the selected segment stands out as a pill.
 */
#include "ui/widget/switch_button.h"

#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kRadius = 32;
constexpr int kPillPadding = 4;
constexpr QMargins kSegmentPadding { 16, 4, 16, 4 };

// One label of the switch. Its size comes from the same font it paints with, so the text fits the
// padding at the current theme.
class Segment : public DVTappable {
public:
    Segment(QString text, QWidget *parent)
        : DVTappable(parent)
        , _text(std::move(text))
    {
        setCheckable(true);
        // Reads the member, because the parameter has already been moved from.
        setSemantics({}, _text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(labelFont());
        // Rounding up keeps fractional widths from cutting the text: 30.2 becomes 31, plus 16 on
        // each side gives 63.
        return { int(std::ceil(fm.horizontalAdvance(_text))) + kSegmentPadding.left()
                + kSegmentPadding.right(),
            int(std::ceil(fm.height())) + kSegmentPadding.top() + kSegmentPadding.bottom() };
    }
    QFont labelFont() const
    {
        TextStyle s = currentTheme().text(TextRole::BodySmall);
        return s.font();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        const bool selected = isChecked();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(selected ? ColorRole::CardBgV2 : ColorRole::PageBgV2));
        // Capped at half the height for round ends: a height of 28 gives a radius of 14, not 32.
        const double r = std::min(kRadius, height() / 2.0);
        p.drawRoundedRect(QRectF(rect()), r, r);
        p.setFont(labelFont());
        p.setPen(selected ? theme.text(TextRole::BodyLarge).color : theme.color(ColorRole::Hint));
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};
} // namespace

SwitchButton::SwitchButton(QStringList items, int selectedIndex, std::function<void(int)> onChanged,
    const QString &semanticsIdentifier, QWidget *parent)
    : QWidget(parent)
    , _items(std::move(items))
    , _selected(selectedIndex)
    , _onChanged(std::move(onChanged))
{
    if (!semanticsIdentifier.isEmpty())
        setObjectName(semanticsIdentifier);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    // Without items the margins go too, so the widget asks for no space, and paintEvent() draws no
    // track.
    row->setContentsMargins(
        _items.isEmpty() ? QMargins() : QMargins(kPillPadding, kPillPadding, kPillPadding, kPillPadding));
    for (int i = 0; i < _items.size(); ++i) {
        auto *s = new Segment(_items[i], this);
        if (!semanticsIdentifier.isEmpty())
            s->setObjectName(QStringLiteral("%1_%2").arg(semanticsIdentifier).arg(i));
        // The segment is a child of this widget and holds the callback, so the captured pointer
        // does not outlive its target. The index is copied for each segment.
        s->setOnTap([this, i] { handleTap(i); });
        _segments.push_back(s);
        row->addWidget(s);
    }
    // Has to follow the loop, as it can only check segments that exist.
    setSelectedIndex(selectedIndex);
    // The colours are looked up while painting, so a repaint is enough to show a new theme.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void SwitchButton::setSelectedIndex(int index)
{
    _selected = index;
    // Every segment is set, not just the new one, which clears the former selection. An index
    // outside the range, such as -1, leaves none checked.
    for (int i = 0; i < _segments.size(); ++i)
        _segments[i]->setChecked(i == index);
}

DVTappable *SwitchButton::segment(int index) const
{
    return index >= 0 && index < _segments.size() ? _segments[index] : nullptr;
}

void SwitchButton::handleTap(int index)
{
    if (_onChanged)
        _onChanged(index);
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    if (_items.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::PageBgV2));
    const double r = std::min(kRadius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
}
