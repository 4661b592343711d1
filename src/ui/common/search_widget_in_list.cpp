/*
 * Keeps a line edit and a text controller in step and decides when the text is reported. An edit
 * goes to the controller and, depending on the mode, on to onValueChanged(), which stores it,
 * refreshes the clear control and starts a wait; the wait reports the text only if the controller
 * still holds it. clear() empties both sides and reports without a wait. rebuild() works from
 * _current alone, so _current has to be set before it runs.
 */
#include "ui/common/search_widget_in_list.h"

#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/input_clear_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int kGlyph = 20;
constexpr double kRadius = 8;
constexpr double kBgOpacity = 0.1;

// One scheduler shared by all these widgets, built on first use: replacing it changes the later
// waits of widgets that already exist.
SearchWidgetInList::Scheduler &scheduler()
{
    static SearchWidgetInList::Scheduler s = [](QObject *context, int ms, std::function<void()> run) {
        QTimer::singleShot(ms, context, std::move(run));
    };
    return s;
}

void paintSearchGlyph(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, r.width() * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // For a 20 pixel box the lens is an 11 pixel circle from 3 to 14. The handle starts 0.36 * 11
    // = 3.96 from its centre both ways, about on the rim at 45 degrees, and ends at 17.2.
    const QRectF lens(
        r.left() + r.width() * 0.15, r.top() + r.height() * 0.15, r.width() * 0.55, r.height() * 0.55);
    p.drawEllipse(lens);
    const QPointF from = lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36);
    p.drawLine(from, QPointF(r.right() - r.width() * 0.14, r.bottom() - r.height() * 0.14));
    p.restore();
}

// The glyph of the search box, in the hint colour at paint time.
class SearchGlyph : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { kGlyph + 16, kGlyph + 16 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintSearchGlyph(p, QRectF(8, 8, kGlyph, kGlyph), currentTheme().color(ColorRole::Hint));
    }
};
} // namespace

namespace {
class SearchClearButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    // Used by both sizeHint() and paintEvent() so that the two agree: 12 gives a width of 44, 6
    // gives 38.
    int leftInset = 12;
    QSize sizeHint() const override { return { leftInset + kGlyph + 12, kGlyph + 16 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintClearCircle(p, QRectF(leftInset, 8, kGlyph, kGlyph), currentTheme().color(ColorRole::Hint));
    }
};
} // namespace

void SearchWidgetInList::setScheduler(Scheduler s)
{
    // An empty function puts the timer back, so a replacement can be undone.
    scheduler() = s ? std::move(s) : [](QObject *context, int ms, std::function<void()> run) {
        QTimer::singleShot(ms, context, std::move(run));
    };
}

SearchWidgetInList::SearchWidgetInList(SearchWidgetInListOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _margin(_o.margin.value_or(QMargins(12, 12, 12, 12)))
{
    // The QPointer reads as null once a caller's controller is destroyed, which is why the
    // handlers test it again. One made here is a child of the widget and goes with it.
    if (!_o.controller)
        _o.controller = new TextEditingController(QString(), this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(_margin);
    row->setSpacing(0);
    row->addWidget(new SearchGlyph(this));

    _field = new QLineEdit(this);
    _field->setFrame(false);
    _field->setAttribute(Qt::WA_MacShowFocusRect, false);
    _field->setFocusPolicy(Qt::ClickFocus);
    _field->setTextMargins(0, 8, 0, 8);
    const TextStyle style = _o.textStyle.value_or([] {
        TextStyle s = currentTheme().text(TextRole::BodyMedium);
        s.weight = 400;
        // No colour of its own: the text follows the theme when it changes.
        s.color = QColor();
        return s;
    }());
    _field->setFont(style.font());
    const QColor textColor = style.color;
    bindThemePalette(_field,
        { { QPalette::Base, fixedColor(Qt::transparent) },
            { QPalette::Text,
                textColor.isValid() ? fixedColor(textColor) : textRoleColor(TextRole::BodyMedium) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    _field->setPlaceholderText(_o.hint);
    _field->setAccessibleName(_o.hint);
    if (!_o.fieldIdentifier.isEmpty())
        _field->setObjectName(_o.fieldIdentifier);
    _field->setText(_o.controller->text());
    row->addWidget(_field, 1);

    if (_o.trailing) {
        _trailingBox = new QWidget(this);
        auto *box = new QHBoxLayout(_trailingBox);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(_o.trailing);
        row->addWidget(_trailingBox);
    }

    auto *clear = new SearchClearButton(this);
    clear->leftInset = _o.trailing ? 6 : 12;
    clear->setSemantics(_o.clearIdentifier, S::a11y_search_clear());
    clear->setFocusPolicy(Qt::TabFocus);
    clear->setOnTap([this] { this->clear(); });
    _clear = clear;
    row->addWidget(_clear);

    const QString initial = _o.controller->text().trimmed();
    if (!initial.isEmpty())
        _current = initial;

    // The field's text always reaches the controller; what is reported
    // depends on the mode.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited comes only from the user's edits, not from setText(). The controller gets the
        // text first, because a scheduler that runs the wait at once would otherwise compare with
        // the old text.
        if (_o.controller)
            _o.controller->setText(text);
        if (_o.searchAsYouType)
            onValueChanged(text);
    });
    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (!_o.searchAsYouType)
            onValueChanged(_field->text());
    });
    connect(_o.controller, &TextEditingController::changed, this, [this](const QString &text) {
        // QLineEdit::setText() moves the cursor to the end, so an equal text is skipped; otherwise
        // typing in the middle would lose its place.
        if (_field->text() != text)
            _field->setText(text);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void SearchWidgetInList::rebuild()
{
    const bool hasText = _current && !_current->isEmpty();
    _clear->setVisible(hasText);
    // With the clear control hidden, 8 pixels keep the trailing view off the box's edge.
    if (_trailingBox)
        _trailingBox->layout()->setContentsMargins(0, 0, hasText ? 0 : 8, 0);
}

void SearchWidgetInList::onValueChanged(const QString &text)
{
    _current = text;
    rebuild();
    QPointer<SearchWidgetInList> self = this;
    // A newer change does not cancel this wait: each wait checks the text
    // when it ends, so only a text that stayed the same is reported.
    scheduler()(this, kSettleMs, [self, text] {
        // With "a" typed at 0 ms and "ab" at 100 ms, the first wait ends at 200, finds "ab" and
        // stops; the second reports "ab" at 300.
        if (!self || !self->_o.controller || self->_o.controller->text() != text)
            return;
        if (self->_o.onChanged)
            self->_o.onChanged(text);
    });
}

void SearchWidgetInList::clear()
{
    // The controller is emptied before the report, so waits still running for the old text find it
    // gone and stay silent. The callback comes last and sees the widget already cleared.
    _current.reset();
    if (_o.controller)
        _o.controller->setText(QString());
    _field->clear();
    rebuild();
    if (_o.onChanged)
        _o.onChanged(QString());
}

void SearchWidgetInList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorWithOpacity(currentTheme().color(ColorRole::Hint), kBgOpacity));
    p.drawRoundedRect(QRectF(rect().marginsRemoved(_margin)), kRadius, kRadius);
}
