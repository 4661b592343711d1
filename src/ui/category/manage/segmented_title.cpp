/*
 * Draws a rounded track with a row of equally wide pills on it and keeps exactly one index as the
 * selection. A tap goes through setSelected first and then to the owner's callback, so the
 * callback already sees the new state.
 */
#include "ui/category/manage/segmented_title.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/segment_pill.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
QColor thumbColor(const AppTheme &theme)
{
    return theme.color(ColorRole::CardBgV2);
}
} // namespace

SegmentedTitle::SegmentedTitle(
    QList<QString> texts, QString idPrefix, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
    , _onSelect(std::move(onSelect))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (int i = 0; i < texts.size(); ++i) {
        auto *pill = new SegmentPill(
            texts[i], { .thumb = &thumbColor },
            [this, i] {
                setSelected(i);
                if (_onSelect)
                    _onSelect(i);
            },
            this);
        pill->setSemantics(idPrefix + QString::number(i), texts[i]);
        pill->setChecked(i == 0);
        _pills << pill;
        row->addWidget(pill, 1);
    }
}

// Does not call _onSelect, so an owner can follow a page change from here without setting off its
// own callback again. An index that matches no pill leaves them all unchecked.
void SegmentedTitle::setSelected(int index)
{
    _selected = index;
    for (int i = 0; i < _pills.size(); ++i)
        _pills[i]->setChecked(i == index);
}

QSize SegmentedTitle::sizeHint() const
{
    return { 200, 36 };
}

void SegmentedTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::SubtleBgV2));
    // Half the height as radius makes the ends full half circles: 18 at the hinted height of 36.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}
