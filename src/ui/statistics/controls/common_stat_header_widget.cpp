/*
 * Builds two headings for statistics cards: a single themed label, and a table header that stacks
 * that label over a row of captions. The constructors create every child once and leave ownership
 * to Qt's parent tree. After that the code just paints the card behind the header and the two
 * lines around the captions, and reads the caption texts back from the labels.
 */
#include "ui/statistics/controls/common_stat_header_widget.h"

#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace stat_detail_header {
// The caption row with a thin line above and below.
class CaptionRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        paintDivider(p, QRectF(rect()), theme, false, 0.5);
        paintDivider(p, QRectF(rect()), theme, true, 0.5);
    }
};
} // namespace stat_detail_header

CommonStatHeaderWidget::CommonStatHeaderWidget(
    const QString &title, bool alignLeft, double leftInset, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stat_section_title"));
    auto *row = new QHBoxLayout(this);
    // The inset counts for a left-aligned title alone; a centred one ignores it, so its middle
    // stays the middle of the card. Margins are whole pixels, so 12.4 becomes 12.
    row->setContentsMargins(alignLeft ? qRound(leftInset) : 0, 0, 0, 0);
    _label
        = themedLabel(title, textStyleOf(TextRole::TitleMedium), textRoleColor(TextRole::TitleMedium), this);
    // With an alignment given, the layout keeps the label at its own size inside the row instead
    // of stretching it.
    row->addWidget(_label, 1, alignLeft ? Qt::AlignLeft : Qt::AlignHCenter);
    _label->setAlignment(alignLeft ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}

DailyStatDetailHeaderLayout::DailyStatDetailHeaderLayout(
    const QString &title, const QString &firstColumn, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stat_detail_header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CommonStatHeaderWidget(title, false, 0, this));
    column->addSpacing(12);
    _captions = new stat_detail_header::CaptionRow(this);
    // The rows speak for themselves.
    _captions->setAccessibleName(QString());
    auto *row = new QHBoxLayout(_captions);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(16);
    const TextStyle small = textStyleOf(TextRole::BodySmall);
    auto *first = themedLabel(firstColumn, textStyleOf(TextRole::BodySmall, std::nullopt, 700),
        textRoleColor(TextRole::BodySmall), _captions);
    row->addWidget(first, 1);
    // A stretch of 1 against 3 splits the free width into ten parts. At 324 px, margins take 24
    // and the gaps 48, so the first column gets about 25 and each amount column about 76, unless a
    // text needs more.
    for (const QString &text : { S::income(), S::spend(), S::balance() }) {
        auto *l = themedLabel(text, small, textRoleColor(TextRole::BodySmall), _captions);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(l, 3);
    }
    column->addWidget(_captions);
}

QStringList DailyStatDetailHeaderLayout::captions() const
{
    QStringList out;
    // Children are found in the order they were created: first column, income, spend, balance.
    for (QLabel *l : _captions->findChildren<QLabel *>())
        out << l->text();
    return out;
}

void DailyStatDetailHeaderLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBgRoundTop(currentTheme()));
}
