/*
 * Builds the cards that offer a home activity and turns taps on them into coroutine calls. The
 * base keeps its own copy of the activity and holds the two shared actions: opening the link,
 * which also dismisses, and dismissing alone. The common card wires its taps straight to these,
 * while the rating card wraps both so that the user's yes or no is logged as well. The calls are
 * fired without waiting, so a card doesn't learn here how they ended. Removing the card is left to
 * whoever hosts it.
 */
#include "ui/homeactive/home_active_widgets.h"
#include "core/settings/labs/appstore_helper.h"

#include "core/async/fire_and_forget.h"
#include "core/homeactive/home_activity_provider.h"
#include "generated/l10n/s.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace home_active_detail {
// A small cross in the hint colour; `ring` outlines it in the divider colour.
class CrossButton : public DVTappable {
public:
    CrossButton(double size, bool ring, QWidget *parent)
        : DVTappable(parent)
        , _size(size)
        , _ring(ring)
    {
        // The ring has radius 11 and a 1 px pen, so it reaches 11.5 from the centre and just fits
        // the 24 px box. Without a ring the box is 32 px, a larger target around the cross.
        setFixedSize(ring ? 24 : 32, ring ? 24 : 32);
        // Colours are looked up while painting, so a repaint is enough to follow a theme change.
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        if (_ring) {
            p.setPen(QPen(themeColor(ColorRole::DividerV2), 1));
            p.drawEllipse(c, 11, 11);
        }
        // Half the width of the cross: size 16 gives 4.8, so the strokes span 9.6 px; size 12
        // gives 3.6 and 7.2 px, which stays well inside the ring.
        const double a = _size * 0.3;
        p.setPen(QPen(themeColor(ColorRole::Hint), _ring ? 1.4 : 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }

private:
    double _size;
    bool _ring;
};

// A capsule around one line of text. It paints itself from the current theme, so it holds no
// colours that could go stale.
class Pill : public DVTappable {
public:
    Pill(const QString &text, QWidget *parent)
        : DVTappable(parent)
        , _text(text)
    {
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override
    {
        // Must be the font that paintEvent uses, or the text would not match the measured width.
        // The extra 24 and 10 leave 12 px at each side and 5 px above and below.
        const QFontMetrics fm(currentTheme().font(TextRole::BodySmall));
        return { fm.horizontalAdvance(_text) + 24, fm.height() + 10 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A radius of half the height turns the short sides into full half circles at whatever
        // height the layout gives.
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, themeColor(ColorRole::Secondary));
        p.setFont(currentTheme().font(TextRole::BodySmall));
        p.setPen(themeColor(ColorRole::OnSecondary));
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

// Takes its strings by value because a coroutine may outlive its caller: the copies live in the
// coroutine frame, so the link stays valid even if the card is deleted while the call is
// suspended.
QCoro::Task<> openLink(QString link, std::optional<QString> title)
{
    co_await AppGotoActions::open(std::move(link), std::move(title));
}

// An absent text and an empty one are treated alike, so the button is not left blank for lack of a
// gototitle.
QString linkText(const HomeActivity &a)
{
    return a.gototitle && !a.gototitle->isEmpty() ? *a.gototitle : S::common_click_see_short();
}
} // namespace home_active_detail

HomeActiveWidgetBase::HomeActiveWidgetBase(HomeActivity activity, QWidget *parent)
    : QWidget(parent)
    , _activity(std::move(activity))
{
}

void HomeActiveWidgetBase::onClose()
{
    fireAndForget(HomeActivityProvider::instance().onClose(_activity), "home activity close");
}

// A missing link is passed on as an empty string. The dismissal does not wait for the link to
// finish opening and happens whatever its outcome.
void HomeActiveWidgetBase::startGoto()
{
    fireAndForget(home_active_detail::openLink(_activity.gotoLink.value_or(QString()), _activity.title),
        "home activity link");
    onClose();
}

HomeActiveWidgetCommon::HomeActiveWidgetCommon(HomeActivity activity, QWidget *parent)
    : HomeActiveWidgetBase(std::move(activity), parent)
{
    namespace d = home_active_detail;
    // From here on read _activity, not the activity parameter, which was moved into the base and
    // is left unspecified.
    setObjectName(QStringLiteral("home_activity_common"));
    auto *row = new DVTappable(this);
    row->setSemantics(QStringLiteral("home_activity_row"), _activity.title.value_or(QString()));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 6, 8);
    layout->setSpacing(8);
    auto *title = themedLabel(_activity.title.value_or(QString()), textStyleOf(TextRole::BodyMedium, 14),
        roleColor(ColorRole::PrimaryTextV2), row);
    // Lets clicks on the text fall through to the row, which would otherwise not get them.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stretch 1 gives the title the spare width and pushes the pill and the cross to the right
    // edge.
    layout->addWidget(title, 1);
    auto *pill = new d::Pill(d::linkText(_activity), row);
    pill->setSemantics(QStringLiteral("home_activity_goto"), d::linkText(_activity));
    layout->addWidget(pill);
    auto *cross = new d::CrossButton(16, false, row);
    cross->setSemantics(QStringLiteral("home_activity_close"), S::common_close());
    layout->addWidget(cross);
    // The handlers hold a guarded pointer, which turns null when the card is destroyed, so a late
    // call does nothing.
    QPointer<HomeActiveWidgetCommon> self = this;
    const auto go = [self] {
        if (self)
            self->startGoto();
    };
    row->setOnTap(go);
    pill->setOnTap(go);
    // The cross has its own handler that dismisses without opening the link, though it lies on the
    // tappable row.
    cross->setOnTap([self] {
        if (self)
            self->onClose();
    });
}

void HomeActiveWidgetCommon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, themeColor(ColorRole::Card));
}

// This card paints no background of its own; the box behind it comes from the widget it sits in.
HomeActiveWidgetScore::HomeActiveWidgetScore(HomeActivity activity, QWidget *parent)
    : HomeActiveWidgetBase(std::move(activity), parent)
{
    namespace d = home_active_detail;
    setObjectName(QStringLiteral("home_activity_score"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    QPointer<HomeActiveWidgetScore> self = this;
    auto *close = new d::CrossButton(12, true, this);
    close->setSemantics(QStringLiteral("home_score_card_close_button"), QStringLiteral("关闭邀请评分卡片"));
    // Goes through closeEntry rather than onClose, so the refusal is logged too.
    close->setOnTap([self] {
        if (self)
            self->closeEntry();
    });
    column->addWidget(close, 0, Qt::AlignRight);
    auto *title
        = themedLabel(QStringLiteral("🌟 ") + _activity.title.value_or(QString()) + QStringLiteral(" 🌟"),
            textStyleOf(TextRole::BodyMedium, std::nullopt, 700), roleColor(ColorRole::PrimaryTextV2), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // No label is made for an absent or empty description, which would otherwise add an extra
    // spacing of 8 px to the column.
    if (_activity.desc && !_activity.desc->isEmpty()) {
        auto *desc = themedLabel(
            *_activity.desc, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2), this);
        desc->setAlignment(Qt::AlignCenter);
        desc->setWordWrap(true);
        column->addWidget(desc);
    }
    DVBtnV2PrimaryOptions o;
    o.semanticsIdentifier = QStringLiteral("home_score_card_goto");
    auto *go = DVBtnV2::primary(
        home_active_detail::linkText(_activity),
        [self] {
            if (self)
                self->startGoto();
        },
        o);
    // Only the horizontal policy changes, to fill the card's width; the button keeps its own
    // vertical one.
    go->setSizePolicy(QSizePolicy::Expanding, go->sizePolicy().verticalPolicy());
    column->addWidget(go);
}

// The base call already dismisses through onClose, which is not virtual and does not lead to
// closeEntry. One tap therefore logs only the positive answer, not a negative one as well.
void HomeActiveWidgetScore::startGoto()
{
    HomeActiveWidgetBase::startGoto();
    fireAndForget(AppStoreHelper::logGotoAppStoreScore(true, QStringLiteral("HomeActive")), "rating answer");
}

// The counterpart of startGoto: dismisses without opening the link and logs false under the same
// "HomeActive" source.
void HomeActiveWidgetScore::closeEntry()
{
    onClose();
    fireAndForget(AppStoreHelper::logGotoAppStoreScore(false, QStringLiteral("HomeActive")), "rating answer");
}
