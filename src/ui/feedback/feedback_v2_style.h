#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QColor>
#include <QFont>

// Colours, radii and text styles of the feedback pages, read from the
// current theme each time they are asked for.
struct FeedbackV2Style {
    QColor pageBg, cardBg, fieldBg, hairline, muted, accent, avatarBg, badgeDanger, badgeWarning,
        badgeSuccess, text, shadow;
    // Over media tiles: the remove box, a video's tile and its play disc.
    QColor tileControlBg, videoTileBg, playDiscBg, onMedia;
    QColor hashtag;
    // The help centre's "submit feedback" card.
    QColor guideSubmit;
    bool dark = false;

    static constexpr double cardRadius = 12;
    static constexpr double controlRadius = 12;
    static constexpr double mainCommentRadius = 16;
    static constexpr double replyRadius = 13;
    static constexpr double tileRadius = 8;

    static FeedbackV2Style current();

    static QFont font(double size, int weight);
    QFont contentFont() const { return font(14, 400); }
    QFont commentFont() const { return font(12.8, 400); }
    QFont replyFont() const { return font(12.4, 400); }
    QFont authorFont() const { return font(12, 500); }
    QFont timeFont(double size = 11) const { return font(size, 400); }
    QFont badgeFont() const { return font(10.5, 500); }

    QColor typeColor(FeedbackType t) const;
    QColor appTypeColor(const QString &appType) const;
    static QColor mix(const QColor &a, const QColor &b, double t);
    static QColor withAlpha(QColor c, double alpha);
};
