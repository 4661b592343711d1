/*
 * Shows a guide card with a title, tips and actions, which the user may close for good when a
 * close key is given. The constructor reads the stored flag and builds either the whole card or
 * just an empty, collapsed widget. closeGuide() saves the flag and brings a card that is already
 * on screen to that same collapsed state. Tips measure their own wrapped height, and painting uses
 * the same line distance as the measuring.
 */
#include "ui/widget/notice/dv_page_guide_widget.h"

#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Distance between the lines of a dotted tip, in font sizes. Measuring and painting both use it;
// if they differed, text would be cut off or leave a gap.
constexpr double kLineFactor = 1.8;

// The card of the shown guide.
class GuideCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme.color(ColorRole::Divider), 1));
        p.setBrush(theme.color(ColorRole::Card));
        // The half-point inset keeps the 1-wide border, which is centred on its path, inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The round close button: a 16-point cross on the canvas colour.
class GuideCloseButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    QSize sizeHint() const override { return { 24, 24 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::Canvas));
        p.drawEllipse(QRectF(rect()));
        paintClearIcon(p, QRectF(rect()).adjusted(4, 4, -4, -4), theme.color(ColorRole::Hint));
    }
};

// An action chip on the canvas colour.
class GuideActionChip : public DVTappable {
public:
    GuideActionChip(const QString &text) { setText(text); }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(currentTheme().text(TextRole::BodyMedium).font());
        // The text gets 12 of room on each side.
        return { fm.horizontalAdvance(text()) + 24, 32 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::Canvas));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        const TextStyle style = theme.text(TextRole::BodyMedium);
        p.setFont(style.font());
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

GuideItemDotWidget::GuideItemDotWidget(QString text, bool showDot, QWidget *parent)
    : QWidget(parent)
    , _text(std::move(text))
    , _showDot(showDot)
{
    setObjectName(QStringLiteral("guide_item_dot"));
    setAccessibleName(_text);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and a wrapped tip would get the
    // height meant for a width of 240.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

double GuideItemDotWidget::fontSize() const
{
    return currentTheme().text(TextRole::BodyLarge).size - 1;
}

QRectF GuideItemDotWidget::textRect(double width) const
{
    QFont f = currentTheme().text(TextRole::BodyLarge).font();
    f.setPixelSize(int(fontSize()));
    const QFontMetricsF fm(f);
    const double left = _showDot ? 8 : 0;
    // The minimum width of 1 keeps the rectangle valid when the widget is narrower than the dot's
    // indent. The height of 10000 is just ample room for wrapping.
    const QRectF bounds
        = fm.boundingRect(QRectF(0, 0, qMax(1.0, width - left), 10000), Qt::TextWordWrap, _text);
    // Turns the measured height back into a number of lines: 54 at a spacing of 18 is 3. Empty
    // text still counts as one line.
    const double lines = qMax(1.0, std::round(bounds.height() / fm.lineSpacing()));
    // With a font size of 15 a dotted line is 27 high, so three lines take 81. Without a dot the
    // font's own spacing applies.
    const double lineHeight = _showDot ? fontSize() * kLineFactor : fm.lineSpacing();
    return QRectF(left, 0, width - left, lines * lineHeight);
}

QSize GuideItemDotWidget::sizeHint() const
{
    return { 240, heightForWidth(240) };
}

int GuideItemDotWidget::heightForWidth(int width) const
{
    return int(std::ceil(textRect(width).height()));
}

void GuideItemDotWidget::paintEvent(QPaintEvent *)
{
    const TextStyle body = currentTheme().text(TextRole::BodyLarge);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = body.font();
    f.setPixelSize(int(fontSize()));
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QRectF tr = textRect(width());
    if (_showDot) {
        // The dot sits in the middle of the first line.
        const double line = fontSize() * kLineFactor;
        p.setPen(Qt::NoPen);
        p.setBrush(body.color);
        // For a line of 27 the dot reaches from 11.5 to 15.5.
        p.drawRoundedRect(QRectF(0, line / 2 - 2, 4, 4), 2, 2);
        // Lines 1.8 font sizes apart: lay them out one by one.
        QTextLayout layout(_text, f);
        layout.beginLayout();
        // Centres the font's height within the taller line: with a line of 27 and a font height of
        // 20 the text starts at 3.5.
        double y = (line - fm.height()) / 2;
        // createLine() returns an invalid line once the text is used up. Each line needs its width
        // before the next is created, because the width decides where the text breaks.
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(tr.width());
            l.setPosition(QPointF(tr.left(), y));
            y += line;
        }
        layout.endLayout();
        p.setPen(body.color);
        layout.draw(&p, QPointF());
    } else {
        p.setPen(body.color);
        p.drawText(tr, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _text);
    }
}

DVPageGuideWidget::DVPageGuideWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_page_guide"));
    if (closable())
        _shown = KV::getUserBool(*_o.closeKey, true);

    auto *outer = new QVBoxLayout(this);
    const QMargins margin = _shown ? _o.margin.value_or(QMargins()) : _o.closedMargin.value_or(QMargins());
    outer->setContentsMargins(margin);
    // A closed guide has no card and no tips. It keeps only the closed margin, or shrinks to a
    // height of 0 when none is given.
    if (!_shown) {
        if (!_o.closedMargin)
            setFixedHeight(0);
        return;
    }
    _card = new GuideCard();
    outer->addWidget(_card);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *titleRow = new QHBoxLayout();
    auto *title = new QLabel(_o.title);
    title->setObjectName(QStringLiteral("dv_page_guide_title"));
    TextStyle titleStyle = currentTheme().text(TextRole::BodyLarge);
    titleStyle.weight = 700;
    title->setFont(titleStyle.font());
    // The stretch gives the title all spare width and so pushes the close button to the right end.
    titleRow->addWidget(title, 1);
    if (closable()) {
        _close = new GuideCloseButton();
        _close->setSemantics(QStringLiteral("dv_page_guide_close"), S::common_close());
        _close->setToolTip(S::common_close());
        _close->setOnTap([this] { closeGuide(); });
        titleRow->addWidget(_close, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);
    column->addSpacing(4);
    if (_o.builder) {
        // The builder may return null, in which case nothing is added.
        if (QWidget *extra = _o.builder())
            column->addWidget(extra);
    }
    // Dots mark the items of a list, so a single tip goes without one.
    const bool dots = _o.tips.size() >= 2;
    for (const QString &tip : _o.tips)
        column->addWidget(new GuideItemDotWidget(tip, dots));
    if (!_o.actions.isEmpty()) {
        column->addSpacing(12);
        auto *actions = new QHBoxLayout();
        for (int i = 0; i < _o.actions.size(); ++i) {
            const ActionItem &a = _o.actions[i];
            // Stretches go between the actions only, so the first stays at the left and the last
            // at the right.
            if (i > 0)
                actions->addStretch();
            // A ready-made widget is placed as it is; the item's text, identifier and onTap are
            // not used for it.
            if (a.widget) {
                actions->addWidget(a.widget);
                continue;
            }
            auto *chip = new GuideActionChip(a.text.value_or(QString()));
            // Without an identifier of its own, the action is named by its position, so the first
            // becomes dv_page_guide_action_0. Ready-made widgets count in that numbering.
            chip->setSemantics(a.semanticsIdentifier.isEmpty()
                    ? QStringLiteral("dv_page_guide_action_%1").arg(i)
                    : a.semanticsIdentifier,
                a.text.value_or(QString()));
            chip->setOnTap(a.onTap);
            actions->addWidget(chip);
        }
        column->addLayout(actions);
    }
}

bool DVPageGuideWidget::closable() const
{
    // A missing key and an empty one mean the same: there is nowhere to store the choice, so no
    // close button is made.
    return !_o.closeKey.value_or(QString()).isEmpty();
}

QList<GuideItemDotWidget *> DVPageGuideWidget::tipWidgets() const
{
    return findChildren<GuideItemDotWidget *>();
}

QSize DVPageGuideWidget::sizeHint() const
{
    return _shown ? QWidget::sizeHint() : QSize(0, 0);
}

void DVPageGuideWidget::closeGuide()
{
    if (!_shown)
        return;
    _shown = false;
    if (closable())
        KV::saveUserBool(*_o.closeKey, false);
    if (_card) {
        _card->hide();
        // This runs from the tap handler of the close button, a child of the card, so the card
        // cannot be deleted on the spot. Hiding it first makes it vanish at once.
        _card->deleteLater();
        _card = nullptr;
        // The button goes with the card, so its pointer must be cleared too.
        _close = nullptr;
    }
    if (_o.closedMargin)
        layout()->setContentsMargins(*_o.closedMargin);
    else
        setFixedHeight(0);
    // Makes the parent layout ask for the size again, so that it gives up the freed space.
    updateGeometry();
}

void DVPageGuideWidget::paintEvent(QPaintEvent *)
{
}
