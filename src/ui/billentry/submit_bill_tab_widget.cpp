/*
 * Draws the tabs as checkable segments and reports taps through the callback given at
 * construction. A tap does not call setCurrent here: the owner gets the index and calls setCurrent
 * when the tab should move. setCurrent stores the index and bill type, then hands both on to the
 * segments, which read them when they paint.
 */
#include "ui/billentry/submit_bill_tab_widget.h"

#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class TabSegment : public DVTappable {
public:
    TabSegment(const QString &title, QWidget *parent)
        : DVTappable(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    int billType = 0;

    QSize sizeHint() const override
    {
        // The width is measured in bold although only the checked segment paints bold, so a
        // segment keeps its width when the selection moves.
        QFont f = font();
        f.setBold(true);
        return { QFontMetrics(f).horizontalAdvance(text()) + 28, 32 };
    }

protected:
    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(1, 1, -1, -1); }
    FocusRingStyle focusRingStyle() const override
    {
        FocusRingStyle s;
        s.radius = 7;
        return s;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.color(ColorRole::Card));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 7, 7);
        }
        // Focus by keys gets the kit's ring; a click's focus shows nothing,
        // so the chosen tab never looks focused.
        QFont f = font();
        f.setBold(isChecked());
        p.setFont(f);
        p.setPen(isChecked() ? getBillColor(billType, theme.isDark()) : theme.color(ColorRole::Hint));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SubmitBillTabWidget::SubmitBillTabWidget(QStringList titles, std::function<void(int)> onTab, QWidget *parent)
    : QWidget(parent)
    , _onTab(std::move(onTab))
{
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *s = new TabSegment(titles[i], this);
        s->setSemantics(identifierOf(i), titles[i]);
        s->setOnTap([this, i] {
            if (_onTab)
                _onTab(i);
        });
        row->addWidget(s);
        _segments << s;
    }
    // Starts on the first tab with bill type 0; setCurrent does not call _onTab, so the owner
    // hears nothing of it.
    setCurrent(0, 0);
}

// An index outside the list leaves every segment unchecked, and current() still returns it.
void SubmitBillTabWidget::setCurrent(int index, int billType)
{
    _index = index;
    _billType = billType;
    for (int i = 0; i < _segments.size(); ++i) {
        // The cast holds because the constructor fills _segments with TabSegment objects only.
        auto *s = static_cast<TabSegment *>(_segments[i]);
        s->billType = billType;
        s->setChecked(i == index);
        // billType is a plain field, so a change of type alone, with the same tab checked, needs
        // this repaint to show the new colour.
        s->update();
    }
}

// Indexes past the three named tabs get a numbered identifier, for example 3 gives
// "transaction_type_tab_3".
QString SubmitBillTabWidget::identifierOf(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("transaction_type_expense_tab");
    case 1:
        return QStringLiteral("transaction_type_income_tab");
    case 2:
        return QStringLiteral("transaction_type_transfer_tab");
    default:
        return QStringLiteral("transaction_type_tab_%1").arg(index);
    }
}
