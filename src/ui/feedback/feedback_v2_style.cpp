/*
 * Builds the colour set of the feedback pages out of the current theme. current() copies theme
 * roles and derives the rest with mix() and withAlpha(); typeColor() and appTypeColor() then pick
 * from that finished set. A returned value is a snapshot, so a caller has to ask again after a
 * theme change.
 */
#include "ui/feedback/feedback_v2_style.h"

#include "ui/theme/theme_state.h"

QColor FeedbackV2Style::mix(const QColor &a, const QColor &b, double t)
{
    // Adding 0.5 before the cut to int rounds to nearest: from 10 to 20 at t = 0.35 gives 13.5 +
    // 0.5 = 14. t is expected within 0 to 1, where 0 yields a and 1 yields b.
    auto ch = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return QColor(
        ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

QColor FeedbackV2Style::withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

FeedbackV2Style FeedbackV2Style::current()
{
    const AppTheme &t = currentTheme();
    FeedbackV2Style s;
    s.dark = t.isDark();
    s.pageBg = t.color(ColorRole::Canvas);
    s.cardBg = t.color(ColorRole::Card);
    // Mixed colours read fields set before them, so pageBg, cardBg, hairline and accent must be
    // assigned ahead of their use.
    s.fieldBg = mix(s.pageBg, s.cardBg, s.dark ? 0.18 : 0.30);
    s.hairline = t.color(ColorRole::Divider);
    s.muted = t.color(ColorRole::Hint);
    s.accent = t.color(ColorRole::Secondary);
    s.avatarBg = mix(s.hairline, s.cardBg, s.dark ? 0.18 : 0.62);
    s.badgeDanger = t.color(ColorRole::Error);
    s.badgeWarning = mix(s.accent, t.color(ColorRole::FeedbackWarningHueV2), 0.45);
    s.badgeSuccess = mix(s.accent, t.color(ColorRole::FeedbackSuccessHueV2), 0.35);
    s.tileControlBg = withAlpha(t.color(ColorRole::MediaShadeV2), 0.55);
    s.videoTileBg = withAlpha(t.color(ColorRole::MediaShadeV2), 0.87);
    s.playDiscBg = withAlpha(t.color(ColorRole::MediaShadeV2), 0.5);
    s.onMedia = t.color(ColorRole::ImageOverlayFgV2);
    s.hashtag = t.color(ColorRole::HashtagV2);
    s.guideSubmit = t.color(ColorRole::GuideSubmitV2);
    s.text = t.color(ColorRole::MainText);
    s.shadow = t.color(ColorRole::Scrim);
    return s;
}

QFont FeedbackV2Style::font(double size, int weight)
{
    TextStyle ts;
    ts.size = size;
    ts.weight = weight;
    return ts.font();
}

QColor FeedbackV2Style::typeColor(FeedbackType t) const
{
    switch (t) {
    case FeedbackType::advice:
        return badgeSuccess;
    case FeedbackType::error:
        return badgeDanger;
    case FeedbackType::ask:
        return badgeWarning;
    case FeedbackType::help:
    case FeedbackType::notice:
        return accent;
    case FeedbackType::other:
        break;
    }
    return muted;
}

QColor FeedbackV2Style::appTypeColor(const QString &appType) const
{
    // The match is exact and case-sensitive, so "ios" falls through to muted like an unknown name.
    if (appType == QLatin1String("ANDROID") || appType == QLatin1String("WINDOWS"))
        return badgeSuccess;
    if (appType == QLatin1String("IOS") || appType == QLatin1String("WEB") || appType == QLatin1String("MAC"))
        return accent;
    if (appType == QLatin1String("MINI"))
        return badgeWarning;
    if (appType == QLatin1String("HARMONY"))
        return badgeDanger;
    return muted;
}
