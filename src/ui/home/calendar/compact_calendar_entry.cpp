/*
 * Stands in for the full calendar with a single row: an arrow back, the period's title and an
 * arrow forward. The entry decides nothing itself: the three taps run the callbacks given to the
 * constructor, and a new period comes in through setPeriod. That method hands the title to a
 * private tappable area, which paints it between a calendar glyph and a chevron.
 */
#include "ui/home/calendar/compact_calendar_entry.h"

#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/home/calendar/dash_board_calendar_header_view.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QPainter>

namespace compact_calendar_detail {
class TitleArea : public DVTappable {
public:
    explicit TitleArea(QWidget *parent)
        : DVTappable(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
    }
    // Plain data without a setter: whoever changes it must also call update, as setPeriod does.
    QString title;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor hint = theme.color(ColorRole::Hint);
        // A small calendar glyph.
        const QRectF icon(8, height() / 2.0 - 8, 16, 16);
        p.setPen(QPen(hint, 1.5));
        p.drawRoundedRect(icon.adjusted(1, 2, -1, -1), 2, 2);
        p.drawLine(QPointF(icon.left() + 1, icon.top() + 6), QPointF(icon.right() - 1, icon.top() + 6));
        TextStyle t = theme.text(TextRole::BodyMedium);
        t.weight = 700;
        p.setFont(t.font());
        p.setPen(t.color);
        // Leaves 32 on the left for the glyph and 28 on the right for the chevron. At a width of
        // 200 the text runs from 32 to 172 and the chevron starts at 176; a longer title is
        // elided.
        const QRectF text(32, 0, width() - 32 - 28, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(t.font()).elidedText(title, Qt::ElideRight, text.width()));
        paintChevron(p, QRectF(width() - 24, height() / 2.0 - 8, 16, 16), { 16, hint, false });
    }
};
} // namespace compact_calendar_detail

CompactCalendarEntry::CompactCalendarEntry(DateFilter period, std::function<void()> onPrevious,
    std::function<void()> onNext, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compact_calendar_entry"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto *back = new CalendarArrowButton(false, 32, 20, QStringLiteral("compact_calendar_back"), this);
    back->setOnTap(std::move(onPrevious));
    auto *title = new compact_calendar_detail::TitleArea(this);
    title->setObjectName(QStringLiteral("compact_calendar_title"));
    title->setOnTap(std::move(onTap));
    // Kept as the base type, because TitleArea is known only inside this source file.
    _title = title;
    auto *forward = new CalendarArrowButton(true, 32, 20, QStringLiteral("compact_calendar_forward"), this);
    forward->setOnTap(std::move(onNext));
    row->addWidget(back);
    row->addWidget(_title, 1);
    row->addWidget(forward);
    // Must come after _title is set, since setPeriod writes through it.
    setPeriod(std::move(period));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void CompactCalendarEntry::setPeriod(DateFilter period)
{
    // The cast holds because the constructor stores nothing but a TitleArea in _title.
    auto *title = static_cast<compact_calendar_detail::TitleArea *>(_title);
    title->title = period.getTitle();
    title->setSemanticsLabel(title->title);
    title->update();
}

void CompactCalendarEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme(), [] {
        CardBgOptions o;
        o.cornerSize = 12;
        return o;
    }()));
}
