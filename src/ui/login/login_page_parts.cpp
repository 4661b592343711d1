#include "ui/login/login_page_parts.h"

#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/responsive/width_response_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace login_page_parts_detail {
class TextButton : public DVTappable {
public:
    TextButton(const QString &text, bool underlined, QWidget *parent)
        : DVTappable(parent)
        , _text(text)
        , _underlined(underlined)
    {
        setCursor(Qt::PointingHandCursor);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }
    QFont textFont() const
    {
        QFont f = currentTheme().font(TextRole::BodyMedium);
        f.setUnderline(_underlined);
        return f;
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(textFont());
        return { fm.horizontalAdvance(_text) + 12, fm.height() + 12 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(textFont());
        p.setPen(themeColor(ColorRole::AccentV2));
        p.drawText(rect(), Qt::AlignCenter, _text);
        if (hasFocus()) {
            p.setPen(QPen(themeColor(ColorRole::AccentV2), 1));
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    QString _text;
    bool _underlined;
};

class Line : public QWidget {
public:
    explicit Line(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(60, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColor(ColorRole::DividerV2));
    }
};

class PageBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColor(ColorRole::CardBgV2));
    }
};
} // namespace login_page_parts_detail

namespace LoginPageParts {
QVBoxLayout *scaffold(QWidget *page, std::optional<QString> title, bool closeIcon, bool divider)
{
    namespace d = login_page_parts_detail;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *background = new d::PageBackground(page);
    outer->addWidget(background);
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    if (closeIcon)
        bar.closeIcon = QIcon();
    bar.title = title;
    bar.withDivider = divider;
    bar.backgroundColor = QColor(Qt::transparent);
    column->addWidget(DVAppBar::build(bar, background));
    auto *scroll = new QScrollArea(background);
    scroll->setObjectName(QStringLiteral("login_scroll"));
    // The fields and buttons are the stops; the area that scrolls them is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    QWidget *body = nullptr;
    auto *frame = new WidthResponsiveFrame([&body] {
        body = new QWidget;
        body->setObjectName(QStringLiteral("login_body"));
        return body;
    });
    scroll->setWidget(frame);
    // The scroll area fills its widget; the page's own background shows instead.
    frame->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(24, 16, 24, 16);
    rows->setSpacing(0);
    return rows;
}

void focusFirst(QWidget *page, QWidget *field)
{
    // The first time the focus enters the page (as the page shows, onto
    // whatever control comes first), it goes on to the field; later arrivals
    // (back from a sheet, to the control that opened it) stay where they are.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(qApp, &QApplication::focusChanged, page,
        [page, target = QPointer<QWidget>(field), once](QWidget *, QWidget *now) {
            if (!now || (now != page && !page->isAncestorOf(now)))
                return;
            QObject::disconnect(*once);
            if (target && now != target && target->isEnabled())
                target->setFocus(Qt::OtherFocusReason);
        });
}

void finish(QVBoxLayout *column)
{
    QWidget *body = column->parentWidget();
    if (QWidget *frame = body ? body->parentWidget() : nullptr)
        frame->setMinimumHeight(column->sizeHint().height());
}

QLabel *heading(const QString &text, double smaller, QWidget *parent)
{
    const TextStyle display = currentTheme().text(TextRole::DisplayLarge);
    const double size = (display.size > 0 ? display.size : 22) - smaller;
    auto *label = themedLabel(
        text, textStyleOf(TextRole::DisplayLarge, size), roleColor(ColorRole::PrimaryTextV2), parent);
    label->setObjectName(QStringLiteral("login_heading"));
    label->setWordWrap(true);
    label->setAccessibleDescription(QStringLiteral("heading"));
    return label;
}

DVTappable *textButton(
    const QString &text, const QString &id, bool underlined, std::function<void()> onTap, QWidget *parent)
{
    auto *b = new login_page_parts_detail::TextButton(text, underlined, parent);
    b->setSemantics(id, text);
    b->setOnTap(std::move(onTap));
    return b;
}

QWidget *registerRow(QWidget *parent, std::function<void()> onTap)
{
    auto *row = new DVTappable(parent);
    row->setSemantics(QStringLiteral("login_register_row"), S::a11y_go_register());
    row->setOnTap(onTap);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *note = themedLabel(
        S::no_account_hint(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), row);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(note);
    auto *go = textButton(S::register_account(), QStringLiteral("register_account_button"), true, onTap, row);
    // One stop for the row: the keyboard reaches it through the row itself.
    go->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(go);
    layout->addStretch(1);
    return row;
}

QWidget *dividerTitle(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new login_page_parts_detail::Line(row), 0, Qt::AlignVCenter);
    layout->addWidget(themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), row));
    layout->addWidget(new login_page_parts_detail::Line(row), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}
} // namespace LoginPageParts
