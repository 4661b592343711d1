#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/widget/option_row_styles.h"

#include <functional>
#include <optional>

class QLabel;

struct DVListTileOptions {
    QWidget *leading = nullptr;
    // Replaces the title when given.
    QWidget *titleWidget = nullptr;
    QString subTitle;
    CornerRadii shape;
    std::optional<ColorRole> color; // none: the card colour
    std::function<void()> onTap;
    QString semanticsIdentifier;
};

// A settings-style list row: leading view, title (and subtitle), trailing
// view. A switch at the end takes the tighter vertical padding of 8.
class DVListTile : public DVTappable {
    Q_OBJECT
public:
    DVListTile(
        const QString &title, QWidget *trailing, DVListTileOptions options = {}, QWidget *parent = nullptr);

    // 8 with a switch at the end or with a subtitle, 12 otherwise.
    static int verticalPaddingFor(const QWidget *trailing, bool hasSubTitle);
    int verticalPadding() const { return _vertical; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DVListTileOptions _o;
    int _vertical = 0;
};
