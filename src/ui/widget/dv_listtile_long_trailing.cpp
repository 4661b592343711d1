/*
 * Builds a list row from a title, an optional subtitle and one kind of trailing part: the caller's
 * widgets, else elided text with an arrow, else empty space. The constructor chooses the layout
 * once and keeps the options, from which paintEvent takes background, corners and bottom border.
 * Theme changes trigger a repaint that reads the new theme.
 */
#include "ui/widget/dv_listtile_long_trailing.h"

#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using OptionRowStyles::kBottomBorder;
using OptionRowStyles::kListTileGap;
using OptionRowStyles::kLongTrailingPadding;
using OptionRowStyles::kLongTrailingPaddingSubtitle;
using OptionRowStyles::kSidePadding;

namespace {
// One line of text aligned to the end, cut with an ellipsis to its width.
class ElidedText : public QWidget {
public:
    ElidedText(QString text, std::optional<TextStyle> style, QWidget *parent)
        : QWidget(parent)
        , _text(std::move(text))
        , _style(std::move(style))
    {
        // Ignored makes the layout disregard the hinted width, so a long text cannot widen the
        // row. It gets what the title leaves through its stretch of 1.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleName(_text);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(resolved().font());
        // Rounded up so a fraction is not lost: 57.2 needs 58 pixels.
        return { int(std::ceil(fm.horizontalAdvance(_text))), int(std::ceil(fm.height())) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TextStyle s = resolved();
        QPainter p(this);
        p.setFont(s.font());
        p.setPen(s.color);
        // Cut at paint time against the current width, so a resize shows more or less of the text
        // without any stored state.
        const QString shown = QFontMetricsF(s.font()).elidedText(_text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
    }

private:
    // Shared by sizeHint and paintEvent, so the measured font is the drawn one. A style without a
    // valid colour keeps its font and borrows the body medium colour.
    TextStyle resolved() const
    {
        TextStyle s = _style.value_or(textStyleOf(TextRole::BodyMedium));
        if (!s.color.isValid())
            s.color = currentTheme().text(TextRole::BodyMedium).color;
        return s;
    }
    QString _text;
    std::optional<TextStyle> _style;
};
} // namespace

ListTileWithLongTrailing::ListTileWithLongTrailing(
    const QString &title, ListTileWithLongTrailingOptions o, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(o))
{
    setSemantics(_o.semanticsIdentifier, title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (_o.onTap) {
        setOnTap(_o.onTap);
    } else {
        // Without a callback the row must not look or act tappable: it leaves the focus chain and
        // shows the plain arrow cursor.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    const bool hasSub = !_o.subTitle.isEmpty();
    const int v = hasSub ? kLongTrailingPaddingSubtitle : kLongTrailingPadding;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSidePadding, v, kSidePadding, v);
    row->setSpacing(0);
    QLabel *titleLabel
        = themedLabel(title, textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
    if (hasSub) {
        auto *column = new QVBoxLayout();
        column->setSpacing(0);
        column->addWidget(titleLabel);
        column->addWidget(themedLabel(
            _o.subTitle, buildHintTextStyle(currentTheme()), textRoleColor(TextRole::BodySmall), this));
        row->addLayout(column);
    } else {
        row->addWidget(titleLabel);
    }
    row->addSpacing(kListTileGap);
    // The stretch pushes the widgets to the end, and adding them to the layout makes this row
    // their parent. Here and in the empty case arrow() and trailingTextView() stay null, so
    // callers must check them.
    if (!_o.trailingWidgets.isEmpty()) {
        row->addStretch(1);
        for (QWidget *w : _o.trailingWidgets)
            row->addWidget(w, 0, Qt::AlignVCenter);
    } else if (!_o.trailingText.isEmpty()) {
        _trailingText = new ElidedText(_o.trailingText, _o.trailingStyle, this);
        row->addWidget(_trailingText, 1);
        // The arrow takes the text's colour only if the caller gave a valid one; an empty optional
        // leaves the choice to the arrow widget.
        const std::optional<QColor> arrowColor = _o.trailingStyle && _o.trailingStyle->color.isValid()
            ? std::optional<QColor>(_o.trailingStyle->color)
            : std::nullopt;
        _arrow = new ArrowIndicatorRightWidget(_o.arrowSize, arrowColor, true, this);
        row->addWidget(_arrow, 0, Qt::AlignVCenter);
    } else {
        row->addStretch(1);
    }
    // QWidget::update has several overloads; qOverload<> selects the one without arguments.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void ListTileWithLongTrailing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    RowDecoration d;
    d.color = _o.color.value_or(ColorRole::Card);
    d.radii = _o.shape;
    d.bottomBorder = _o.withDivider ? kBottomBorder : 0;
    paintRowDecoration(p, rect(), d, currentTheme());
}
