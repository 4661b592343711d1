/*
 * Paints the head of the column in one of two forms, chosen once in the constructor by whether a
 * user record was given. The choice fixes the height, the tap target and the accessible label, and
 * sizeHint and paintEvent test the same record again. The record never changes afterwards; the
 * column puts in a new header when the account does. Later theme changes and arriving pictures
 * lead to a repaint alone.
 */
#include "ui/home/side/left_side_header_pc.h"

#include "core/home_page/home_side_texts.h"
#include "core/image/network_image_cache.h"
#include "generated/l10n/s.h"
#include "ui/home/side/left_side_styles.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QPainter>
#include <QPainterPath>

using LeftSideStyle::kAvatarRadius;
using LeftSideStyle::kEmptyHeaderHeight;
using LeftSideStyle::kHeaderLineGap;
using LeftSideStyle::kHeaderPadding;

namespace {
// Used for the name, for the sign-in line and for the height in sizeHint, so the three agree.
QFont nameFont()
{
    QFont f = currentTheme().font(TextRole::BodyLarge);
    f.setWeight(QFont::Bold);
    return f;
}
} // namespace

LeftSideHeaderPC::LeftSideHeaderPC(std::optional<User> user, QWidget *parent)
    : DVTappable(parent)
    , _user(std::move(user))
{
    setObjectName(QStringLiteral("left_side_header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    setCursor(Qt::PointingHandCursor);
    // This branch returns early: the days text stays empty and the image cache is not listened to,
    // as there is no picture to wait for.
    if (!_user) {
        // Trying the app out: the place a person looks for their account offers the sign-in.
        setSemanticsLabel(S::login_tip_now());
        setFixedHeight(kEmptyHeaderHeight);
        setOnTap([this] { NamedRoutes::push(Routes::kLoginV2, {}, this); });
        return;
    }
    // Worked out once; painting and daysText() reuse this string.
    _days = usedForDaysText(_user->dayCount());
    setSemanticsLabel(nameText());
    setFixedHeight(sizeHint().height());
    setOnTap([this] {
        NamedRoutes::push(Routes::kAccountInfo, { { QStringLiteral("isV2"), false } }, this);
    });
    // The avatar arrives later than the first paint.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, qOverload<>(&QWidget::update));
}

// A missing name and a missing user both give an empty string, so callers need no check of their
// own.
QString LeftSideHeaderPC::nameText() const
{
    return _user ? _user->name.value_or(QString()).trimmed() : QString();
}

QString LeftSideHeaderPC::daysText() const
{
    return _days;
}

QSize LeftSideHeaderPC::sizeHint() const
{
    if (!_user)
        return { 0, kEmptyHeaderHeight };
    // Adds up the same stack paintEvent draws: 24 + 48 + 6 + 6 + 20 = 104 plus the two line
    // heights. A line added there has to be added here, or the fixed height cuts it off. The width
    // of 0 leaves the width to the layout.
    const int h = kHeaderPadding.top() + 2 * kAvatarRadius + kHeaderLineGap
        + QFontMetrics(nameFont()).height() + kHeaderLineGap
        + QFontMetrics(currentTheme().font(TextRole::BodySmall)).height() + kHeaderPadding.bottom();
    return { 0, h };
}

void LeftSideHeaderPC::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), themeColor(ColorRole::Card));
    const QRectF avatar(kHeaderPadding.left(), kHeaderPadding.top(), 2 * kAvatarRadius, 2 * kAvatarRadius);
    p.setPen(Qt::NoPen);
    // The plain disc goes down first, so a circle is there even without a picture.
    p.setBrush(themeColor(ColorRole::SubtleBgV2));
    p.drawEllipse(avatar);
    const int textWidth = width() - kHeaderPadding.left() - kHeaderPadding.right();
    if (!_user) {
        // An empty avatar and the invitation under it, where the name goes.
        const QFont nf = nameFont();
        const QFontMetrics nm(nf);
        p.setFont(nf);
        p.setPen(themeColor(ColorRole::AccentV2));
        p.drawText(
            QRect(kHeaderPadding.left(), int(avatar.bottom()) + kHeaderLineGap, textWidth, nm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(S::login_tip_now(), Qt::ElideRight, textWidth));
        return;
    }
    const QString url = _user->avatar.value_or(QString());
    if (!url.isEmpty()) {
        // The round clip must end with the picture. Without the restore the name and the days,
        // which lie below the circle, would be clipped away.
        p.save();
        QPainterPath clip;
        clip.addEllipse(avatar);
        p.setClipPath(clip);
        // Decoded at the shown size, not the picture's own.
        NetworkImageWrapper::paintCached(p, avatar, url);
        p.restore();
    }
    // The avatar ends at 24 + 48 = 72, so the name starts at 78.
    int y = int(avatar.bottom()) + kHeaderLineGap;
    const QFont nf = nameFont();
    const QFontMetrics nm(nf);
    p.setFont(nf);
    p.setPen(currentTheme().text(TextRole::BodyLarge).color);
    p.drawText(QRect(kHeaderPadding.left(), y, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(nameText(), Qt::ElideRight, textWidth));
    y += nm.height() + kHeaderLineGap;
    const TextStyle small = currentTheme().text(TextRole::BodySmall);
    const QFont sf = small.font();
    p.setFont(sf);
    p.setPen(small.color);
    p.drawText(QRect(kHeaderPadding.left(), y, textWidth, QFontMetrics(sf).height()),
        Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(sf).elidedText(_days, Qt::ElideRight, textWidth));
}
