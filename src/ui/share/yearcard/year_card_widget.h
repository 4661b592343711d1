#pragma once

#include "core/share/year_card_config.h"

#include <QImage>
#include <QWidget>

// Sizes of the card; the compact set is for windows 375 wide or less.
struct YearCardMetrics {
    double side = 24;
    double headerMargin = 36;
    double titleGap = 12;
    double avatar = 64;
    double cellAspect = 2.6;

    static YearCardMetrics forWidth(double windowWidth);
};

// The card's height at a width, and the card painted into `rect`.
double yearCardHeight(double width, const YearCardConfig &config, const YearCardMetrics &m);
void paintYearCard(QPainter &p, const QRectF &rect, const YearCardConfig &config, const YearCardTheme &theme,
    const YearCardMetrics &m, const QString &avatarUrl);
// The card alone as a picture at that pixel ratio.
QImage renderYearCard(const YearCardConfig &config, const YearCardTheme &theme, double width,
    const YearCardMetrics &m, double devicePixelRatio, const QString &avatarUrl);

// The yearly share card: header with year, registration sentence and
// avatar, the grid of figures and the footer, in one theme.
class YearCardWidget : public QWidget {
public:
    YearCardWidget(YearCardConfig config, YearCardTheme theme, QWidget *parent = nullptr);

    void setConfig(YearCardConfig config);
    void setTheme(YearCardTheme theme);
    const YearCardConfig &config() const { return _config; }
    const YearCardTheme &theme() const { return _theme; }
    YearCardMetrics metrics() const;
    QString avatarUrl() const;
    // The card's own rectangle as a picture at the screen's pixel ratio.
    QImage capture() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    YearCardConfig _config;
    YearCardTheme _theme;
};
