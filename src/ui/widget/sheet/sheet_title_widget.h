#pragma once

#include "ui/widget/sheet/sheet_parts.h"

#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;

// The title row of sheets: a one-line title (18, weight 600), an optional
// subtitle in the small body style, the action buttons at the end, and a
// hairline along the bottom.
class SheetTitleWidget : public QWidget {
public:
    static constexpr int kHeight = 56;
    static constexpr int kHeightWithSubtitle = 64;
    static constexpr int kActionSpacing = 12;

    SheetTitleWidget(QString title, std::optional<QString> subTitle = std::nullopt,
        QList<ActionItem> actions = {}, QWidget *parent = nullptr);

    QString title() const { return _title; }
    void setTitle(const QString &title);
    std::optional<QString> subTitle() const { return _subTitle; }
    // The views standing for the actions, in order.
    QList<QWidget *> actionViews() const { return _actionViews; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF textRect() const;

    QString _title;
    std::optional<QString> _subTitle;
    QList<QWidget *> _actionViews;
    QHBoxLayout *_actions = nullptr;
};

// The title font of sheets.
QFont sheetTitleFont();
