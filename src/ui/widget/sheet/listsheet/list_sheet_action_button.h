#pragma once

#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheet_parts.h"

// Where the parts of an action button go, for its size and its text.
struct ListSheetActionLayout {
    QSizeF size;
    QRectF icon; // empty: no icon
    QRectF text; // empty: no text
};
ListSheetActionLayout layoutListSheetAction(const ActionItem &item, const QFont &font);

// One action of a sheet's title row: an outlined button with text, icon or both.
class ListSheetActionButton : public DVTappable {
    Q_OBJECT
public:
    explicit ListSheetActionButton(ActionItem item, QWidget *parent = nullptr);

    // The item's own view when it has one, else a new button.
    static QWidget *build(const ActionItem &item, QWidget *parent = nullptr);

    const ActionItem &item() const { return _item; }
    QColor foreground(const AppTheme &theme) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont textFont() const;
    ActionItem _item;
};
