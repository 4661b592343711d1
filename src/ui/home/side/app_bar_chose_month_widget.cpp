/*
 * A tappable title with a chevron that shows a period and opens the month picker. The pick goes to
 * the owner's callback and is not stored here: the title changes when the owner calls setPeriod().
 * sizeHint() and paintEvent() use the same padding and arrow size, so they have to change
 * together.
 */
#include "ui/home/side/app_bar_chose_month_widget.h"

#include "core/home_page/home_side_texts.h"
#include "generated/l10n/s.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/choose_month_sheet.h"

#include <QPainter>
#include <QPointer>

using LeftSideStyle::kChooserArrow;
using LeftSideStyle::kChooserPadding;
using LeftSideStyle::kChooserRadius;

AppBarChoseMonthWidget::AppBarChoseMonthWidget(DateFilter period, OnChange onChange, QWidget *parent)
    : DVTappable(parent)
    , _period(std::move(period))
    , _onChange(std::move(onChange))
{
    // One node for assistive technology; the title itself is not read out.
    setSemantics(QStringLiteral("app_bar_chose_month"), S::a11y_current_month());
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways, the widget gets its hinted size from a layout; setPeriod() therefore has to
    // call updateGeometry() when the title's length changes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] {
        // The picker's callback may run after this widget is gone, hence the guarded pointer. The
        // copy in shown keeps the period the picker was opened with, even if setPeriod() runs
        // meanwhile.
        QPointer<AppBarChoseMonthWidget> self = this;
        const DateFilter shown = _period;
        showMonthPicker(
            this, shown,
            [self, shown](const DateFilter &picked) {
                if (self && self->_onChange)
                    self->_onChange(shown, picked);
            },
            true);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void AppBarChoseMonthWidget::setPeriod(DateFilter period)
{
    _period = std::move(period);
    updateGeometry();
    update();
}

QString AppBarChoseMonthWidget::title() const
{
    return monthChooserTitle(_period);
}

QSize AppBarChoseMonthWidget::sizeHint() const
{
    const QFontMetrics fm(currentTheme().font(TextRole::AppBarTitle));
    return { kChooserPadding.left() + fm.horizontalAdvance(title()) + kChooserArrow + kChooserPadding.right(),
        std::max(fm.height(), kChooserArrow) + kChooserPadding.top() + kChooserPadding.bottom() };
}

void AppBarChoseMonthWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::SelectedItemSoftBgV2));
        p.drawRoundedRect(QRectF(rect()), kChooserRadius, kChooserRadius);
    } else if (hasFocus()) {
        p.setPen(QPen(themeColor(ColorRole::Primary), 1));
        p.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so half a pixel of inset keeps the whole line
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChooserRadius, kChooserRadius);
    }
    const TextStyle style = currentTheme().text(TextRole::AppBarTitle);
    p.setFont(style.font());
    p.setPen(style.color);
    const QRect text = rect().marginsRemoved(kChooserPadding).adjusted(0, 0, -kChooserArrow, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title());
    // QRect::right() is the last pixel inside: a text area from 10 with width 50 gives 59, so the
    // arrow starts at 60, in the strip cut off above.
    const QRectF arrow(text.right() + 1, (height() - kChooserArrow) / 2.0, kChooserArrow, kChooserArrow);
    paintChevron(p, arrow, { double(kChooserArrow), style.color, false });
}
