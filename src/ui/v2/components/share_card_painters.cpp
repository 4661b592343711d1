/*
 * Builds the round icons of the share cards and the grid that holds them. Each painter is a
 * closure that owns copies of its inputs, so a card can call it on later repaints. Category icons
 * go through an off-screen image to turn white; avatars are drawn straight into the given box.
 */
#include "ui/v2/components/share_card_painters.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "utils/grapheme_text.h"

#include <QGridLayout>
#include <QPainter>

namespace {
// The picture painted in white, as a selected category icon is.
void paintWhiteIcon(QPainter &p, const QRectF &box, const QString &url)
{
    // Drawn at device resolution to stay sharp: a 19.2 box at ratio 2 gives a 38 pixel image.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage img((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        NetworkImageWrapper::paintCached(ip, QRectF(QPointF(0, 0), box.size() * dpr), url);
        // SourceIn keeps the picture's alpha and replaces its colours. Done directly on the
        // target, it would also whiten the circle beneath.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), Qt::white);
    }
    p.drawImage(box, img);
}
} // namespace

QString avatarLetter(const QString &userName)
{
    return graphemePrefix(userName, 1);
}

StatPropIconPainter categoryIconPainter(const QString &iconUrl, const QColor &color, bool withSub)
{
    return [iconUrl, color, withSub](QPainter &p, const QRectF &box) {
        const QRectF circle(box.center() - QPointF(16, 16), QSizeF(32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(circle);
        const double icon = 32 * 0.6;
        paintWhiteIcon(p, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), iconUrl);
        if (withSub) {
            // The badge is 12.8 wide and flush with the circle's lower right bounds; its three
            // dots sit at -3, 0 and 3 from the centre.
            const double s = 32 * 0.4;
            const QRectF badge(circle.right() - s, circle.bottom() - s, s, s);
            p.setBrush(Qt::white);
            p.drawEllipse(badge);
            p.setBrush(color);
            for (int i = -1; i <= 1; ++i)
                p.drawEllipse(QPointF(badge.center().x() + i * 3, badge.center().y()), 1, 1);
        }
    };
}

StatPropIconPainter memberAvatarPainter(const QString &avatarUrl, const QString &userName)
{
    return [avatarUrl, userName](QPainter &p, const QRectF &box) {
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        if (!avatarUrl.isEmpty()) {
            // The grey disc goes first and shows wherever the picture leaves it uncovered.
            p.setBrush(QColor::fromRgba(0xFFE0E0E0));
            p.drawEllipse(box);
            NetworkImageWrapper::paintCached(p, box, avatarUrl);
            return;
        }
        p.setBrush(QColor::fromRgba(theme.isDark() ? 0xFF2A2B2F : 0xFFE9EAEC));
        p.drawEllipse(box);
        TextStyle style = theme.text(TextRole::TitleMedium);
        p.setFont(style.font());
        p.setPen(primaryTextColorV2(theme));
        p.drawText(box, Qt::AlignCenter, avatarLetter(userName));
    };
}

QWidget *buildShareCardGrid(const QList<QWidget *> &cards, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // Fills row by row: card 3 lands in row 1, column 1. The layout makes the cards children of
    // the grid, so deleting it deletes them.
    for (int i = 0; i < cards.size(); ++i)
        layout->addWidget(cards[i], i / 2, i % 2);
    return grid;
}
