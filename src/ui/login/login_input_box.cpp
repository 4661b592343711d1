#include "ui/login/login_input_box.h"

#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace login_input_detail {
constexpr double kRadius = 8;
constexpr int kBoxHeight = 52;
} // namespace login_input_detail

class LoginInputBox::Box : public QWidget {
public:
    explicit Box(LoginInputBox *owner)
        : QWidget(owner)
        , _owner(owner)
    {
        setFixedHeight(login_input_detail::kBoxHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), login_input_detail::kRadius,
            login_input_detail::kRadius);
        p.fillPath(path, themeColor(ColorRole::SubtleBgV2));
        if (_owner->hasError()) {
            p.setPen(QPen(themeColor(ColorRole::Error), 1));
            p.drawPath(path);
        }
    }

private:
    LoginInputBox *_owner;
};

LoginInputBox::LoginInputBox(const QString &id, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _box = new Box(this);
    _box->setObjectName(id + QStringLiteral("_box"));
    auto *row = new QHBoxLayout(_box);
    row->setContentsMargins(16, 0, 8, 0);
    _edit = new QLineEdit(_box);
    _edit->setObjectName(id);
    _edit->setAccessibleName(hint);
    _edit->setPlaceholderText(hint);
    _edit->setFrame(false);
    _font = currentTheme().font(TextRole::BodyLarge);
    _edit->setFont(_font);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box paints the field; the edit draws only its text.
    _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    bindThemePalette(_edit,
        { { QPalette::Base, fixedColor(Qt::transparent) },
            { QPalette::Text, roleColor(ColorRole::PrimaryTextV2) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    row->addWidget(_edit, 1);
    column->addWidget(_box);
    _under = new QHBoxLayout();
    _under->setContentsMargins(0, 0, 0, 0);
    _under->addStretch(1);
    column->addLayout(_under);
    _error = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Error), this);
    _error->setObjectName(id + QStringLiteral("_error"));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);
    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textChanged, this, &LoginInputBox::applyFont);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, _box, qOverload<>(&QWidget::update));
}

void LoginInputBox::setTrailing(QWidget *trailing)
{
    _trailing << trailing;
    trailing->setParent(_box);
    static_cast<QHBoxLayout *>(_box->layout())->addWidget(trailing, 0, Qt::AlignVCenter);
    if (isVisible())
        placeTrailing();
}

bool LoginInputBox::trailingInBox() const
{
    for (const QPointer<QWidget> &t : _trailing)
        if (t && t->parentWidget() != _box)
            return false;
    return true;
}

void LoginInputBox::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeTrailing();
}

void LoginInputBox::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    placeTrailing();
}

void LoginInputBox::placeTrailing()
{
    if (_trailing.isEmpty() || width() <= 0)
        return;
    // The box's width is the column's, whichever row the views are in, so
    // the choice cannot flip back and forth. The views take turns (a
    // button, its spinner, a countdown): the widest decides.
    int widest = 0;
    for (const QPointer<QWidget> &t : _trailing)
        if (t)
            widest = std::max(widest, t->sizeHint().width());
    const QMargins m = _box->layout()->contentsMargins();
    const int spacing = std::max(0, _box->layout()->spacing());
    // At the field's own size: a hint shrunk beside the views would keep them there.
    const int hint = QFontMetrics(_font).horizontalAdvance(_edit->placeholderText())
        + 2 * _edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    const bool inBox = hint <= width() - m.left() - m.right() - spacing - widest;
    if (inBox == trailingInBox())
        return;
    for (const QPointer<QWidget> &t : _trailing) {
        if (!t)
            continue;
        // Moving a view to another parent hides it: it keeps its own choice.
        const bool hidden = t->isHidden();
        if (inBox) {
            _under->removeWidget(t);
            t->setParent(_box);
            static_cast<QHBoxLayout *>(_box->layout())->addWidget(t, 0, Qt::AlignVCenter);
        } else {
            _box->layout()->removeWidget(t);
            t->setParent(this);
            _under->addWidget(t, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        t->setVisible(!hidden);
    }
}

void LoginInputBox::setTypedLetterSpacing(qreal spacing)
{
    _typedSpacing = spacing;
    applyFont();
}

void LoginInputBox::applyFont()
{
    // The edit draws its placeholder in its own font: while it is empty the
    // font is plain, and a little smaller where the hint would be cut in a
    // narrow column; typed letters take the field's size and spacing.
    QFont f = _font;
    if (_edit->text().isEmpty() && _edit->width() > 0) {
        for (int px = f.pixelSize(); px > kHintMinPixels && !hintFits(f); --px)
            f.setPixelSize(px - 1);
    } else if (_typedSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, _typedSpacing);
    }
    if (f != _edit->font())
        _edit->setFont(f);
}

bool LoginInputBox::hintFits(const QFont &font) const
{
    // As the edit lays its placeholder out: inside its margins of 2 and the
    // font's overhanging bearings, which the Chinese faces make wide.
    const QFontMetrics fm(font);
    const int room = _edit->contentsRect().width() - 2 * 2 - std::max(0, -fm.minLeftBearing())
        - std::max(0, -fm.minRightBearing());
    return fm.horizontalAdvance(_edit->placeholderText()) <= room;
}

void LoginInputBox::setError(const QString &message)
{
    _hasError = true;
    _error->setText(message);
    _error->setVisible(!message.isEmpty());
    _box->update();
    if (!message.isEmpty() && QAccessible::isActive()) {
        // A live region: the message is read out when it appears.
        QAccessibleEvent e(_error, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
    }
}

void LoginInputBox::clearError()
{
    _hasError = false;
    _error->clear();
    _error->hide();
    _box->update();
}

QString LoginInputBox::errorText() const
{
    return _error->text();
}

bool LoginInputBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _box->update();
    if (watched == _edit && event->type() == QEvent::Resize)
        applyFont();
    return QWidget::eventFilter(watched, event);
}
