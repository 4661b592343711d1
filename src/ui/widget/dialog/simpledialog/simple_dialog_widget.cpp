#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DVSimpleDialogTitle::DVSimpleDialogTitle(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dv_simple_dialog_title"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    auto *label = new QLabel(title, this);
    QFont f = font();
    f.setWeight(QFont::Bold);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label);
}

void DVSimpleDialogTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintDivider(p, QRectF(rect()), currentTheme(), true, 0.5);
}

DVSimpleDialogOption::DVSimpleDialogOption(const QString &text, std::function<void()> onPressed, bool withDivider,
                                           std::optional<TextStyle> textStyle, QWidget *parent)
    : QWidget(parent), _text(text), _onPressed(std::move(onPressed)), _withDivider(withDivider)
{
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    if (textStyle) {
        _style = *textStyle;
    } else {
        _style = currentTheme().text(TextRole::BodyMedium);
        _style.color = themeColor(ColorRole::Secondary);
    }
}

QSize DVSimpleDialogOption::sizeHint() const
{
    const QFontMetrics fm(_style.font());
    return {fm.horizontalAdvance(_text) + 8, fm.height() + 24};
}

void DVSimpleDialogOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (_withDivider)
        paintDivider(p, QRectF(rect()), currentTheme(), true, 0.5);
    p.setFont(_style.font());
    p.setPen(_style.color);
    p.drawText(rect().adjusted(4, 12, -4, -12), Qt::AlignCenter, _text);
}

void DVSimpleDialogOption::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

void DVSimpleDialogOption::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed)
        _onPressed();
}

namespace {
TextStyle cancelStyle()
{
    const AppTheme &theme = currentTheme();
    TextStyle s = theme.text(TextRole::BodyMedium);
    s.color = theme.text(TextRole::BodySmall).color;
    return s;
}
} // namespace

DVSimpleDialogOptionCancel::DVSimpleDialogOptionCancel(QWidget *parent)
    : DVSimpleDialogOption(
          S::common_cancel(),
          [this] {
              Navigator *nav = Navigator::of(this);
              if (nav && nav->canPop())
                  nav->pop();
          },
          false, cancelStyle(), parent)
{
    setObjectName(QStringLiteral("dv_simple_dialog_cancel"));
}

namespace {
class SimpleDialogFrame : public QWidget {
public:
    SimpleDialogFrame() { setObjectName(QStringLiteral("dv_simple_dialog")); }
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(QSize(280, 0)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, themeColor(ColorRole::DialogBackground));
    }
};
} // namespace

QWidget *buildSimpleOptionDialog(const QString &title, const QList<DVSimpleDialogOption *> &options)
{
    auto *frame = new SimpleDialogFrame();
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new DVSimpleDialogTitle(title, frame));
    for (auto *o : options) {
        o->setParent(frame);
        l->addWidget(o);
    }
    l->addWidget(new DVSimpleDialogOptionCancel(frame));
    return frame;
}

QCoro::Task<> showSimpleOptionDialog(QWidget *context, const QString &title, QList<DVSimpleDialogOption *> options)
{
    QWidget *frame = buildSimpleOptionDialog(title, options);
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete frame;
        co_return;
    }
    auto *route = new Route(RouteKind::Dialog, QStringLiteral("dv_simple_dialog"), frame);
    route->setBarrierDismissible(true);
    route->setPanelColor(Qt::transparent);
    co_await nav->pushForResult(route);
}
