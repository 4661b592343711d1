#pragma once

#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class SimpleSheetHeaderWidget;
class SimpleSheetConfirmButtonWidget;
class SafeAreaEmpty;
class BaseTipsListSheet;

struct BaseTipsListSheetOptions {
    QString title;
    // No confirm button when none; an empty text still shows one.
    std::optional<QString> confirmText;
    // No cancel button when none or empty.
    std::optional<QString> cancelText;
    std::function<void(BaseTipsListSheet *)> onConfirm;
    std::function<void()> onCancel;
    QString semanticsIdentifier = QStringLiteral("tips_list_sheet");
};

// One tip of a numbered list: a text, or a ready-made view beside its number.
struct IndexTip {
    QString text;
    QPointer<QWidget> view;
    IndexTip(QString t)
        : text(std::move(t))
    {
    }
    IndexTip(const char *t)
        : text(QString::fromUtf8(t))
    {
    }
    explicit IndexTip(QWidget *v)
        : view(v)
    {
    }
};

// A numbered tip row, painted: a circle 24 across in the small body colour
// with the number (index + 1) in it, then the tip's text.
struct ListItemWidget {
    int index = 0;
    QString item;
    int height(int width) const;
    void paint(QPainter &p, const QRect &rect) const;
    // Where a tip that is a view goes in a row of that rect.
    static QRect viewRect(const QRect &rect);
    static QRect circleRect(const QRect &rect);
};

// A tip with a picture on the resource host.
struct TileItem {
    QString title;
    QString text;
    QString image;
};

// A tile tip row, painted: the picture 32 × 32, the title at weight 500 and
// the text in the small body style.
struct TileTipsItemWidget {
    TileItem item;
    int height(int width) const;
    void paint(QPainter &p, const QRect &rect) const;
};

// A titled list of tips with optional cancel and confirm buttons under it.
// It closes only through the header's close button; the buttons' callbacks
// decide what happens next.
class BaseTipsListSheet : public QWidget {
public:
    static constexpr int kGap = 12;

    SimpleSheetHeaderWidget *header() const { return _header; }
    ListSheetView *list() const { return _list; }
    SimpleSheetConfirmButtonWidget *cancelButton() const { return _cancel; }
    SimpleSheetConfirmButtonWidget *confirmButton() const { return _confirm; }
    const BaseTipsListSheetOptions &options() const { return _o; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    BaseTipsListSheet(BaseTipsListSheetOptions options, QWidget *parent);
    void setRows(int count, ListSheetRowPainter painter, std::function<QString(int)> label);

private:
    BaseTipsListSheetOptions _o;
    SimpleSheetHeaderWidget *_header = nullptr;
    ListSheetView *_list = nullptr;
    SimpleSheetConfirmButtonWidget *_cancel = nullptr;
    SimpleSheetConfirmButtonWidget *_confirm = nullptr;
    SafeAreaEmpty *_bottom = nullptr; // keeps the bottom inset below the buttons
};
