#pragma once

#include "ui/theme/theme_palette.h"
#include "ui/v2/components/dv_header_action_v2.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QLabel;

// How many second-generation sheets are open. Never below 0.
class VisibleSheetV2CountNotifier : public QObject {
    Q_OBJECT
public:
    int state() const { return _count; }
    bool hasVisible() const { return _count > 0; }
    void show();
    // At 0 nothing changes and nobody is told.
    void hide();
    void resetForTest();

signals:
    void stateChanged(int count);
    // Only when the truth of "some sheet is open" flips.
    void hasVisibleChanged(bool hasVisible);

private:
    void set(int count);
    int _count = 0;
};

// The process-wide count holder, created on first use.
VisibleSheetV2CountNotifier &visibleSheetV2CountProvider();
// True while any such sheet is open; watchers connect to hasVisibleChanged.
bool hasVisibleSheetV2Provider();

struct SheetV2Options {
    // May grow past the standard limit of modal sheets, between the minimum
    // factor (0.4 when none) and 0.9 of the window height.
    bool isOverHalf = false;
    std::optional<double> minHeightFactor;
    QString routeName = QStringLiteral("sheet_v2");
};

// Opens the builder's view as a bottom sheet of the main window and waits
// for it to close: the value it was closed with, or none. The count of open
// sheets rises before it shows and falls however it closes.
QCoro::Task<QVariant> showSheetV2(
    QWidget *context, std::function<QWidget *()> builder, SheetV2Options options = {});

class Route;
// The same sheet as a route not yet pushed, for a named route's builder; it
// counts among the open sheets while its view lives.
Route *sheetV2Route(QWidget *content, const SheetV2Options &options = {});

template<typename T>
QCoro::Task<std::optional<T>> showSheetV2As(
    QWidget *context, std::function<QWidget *()> builder, SheetV2Options options = {})
{
    const QVariant v = co_await showSheetV2(context, std::move(builder), std::move(options));
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

// The cross-shaped "clear" icon inside `box`.
void paintClearIcon(QPainter &p, const QRectF &box, const QColor &color);

struct SheetCloseButtonStyle {
    bool plain = false;
    double iconSize = 17;
    QMargins padding; // around the bare icon only
    QColor fill; // of the 26 × 26 square
    QColor icon;
};
SheetCloseButtonStyle sheetCloseButtonStyle(bool plain, double iconSize, QMargins padding);
QSize sheetCloseButtonSize(const SheetCloseButtonStyle &style);
void paintSheetCloseButton(QPainter &p, const SheetCloseButtonStyle &style, const QRectF &rect);

// Close button of a sheet header: closes the sheet with no value.
// Its colours are taken from the theme at paint time; the style gives the shape.
class DVSheetCloseButton : public DVTappable {
public:
    explicit DVSheetCloseButton(SheetCloseButtonStyle style, QWidget *parent = nullptr);
    QSize sizeHint() const override { return sheetCloseButtonSize(_style); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SheetCloseButtonStyle _style;
};

// A one-line text shrunk to fit its width instead of wrapping or eliding.
class FitTextLabel : public QWidget {
public:
    // `color` is asked at paint time; none takes the palette's text colour.
    FitTextLabel(QString text, double fontSize, int weight, ThemeColor color, QWidget *parent = nullptr);
    QString text() const { return _text; }
    // The size the text is drawn at for the current width.
    double fittedFontSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    double _size;
    int _weight;
    ThemeColor _color;
};

// A spinner in a 26 × 26 box, shown in place of header actions while their
// work runs.
class DVBottomSheetHeaderLoadingAction : public DVHeaderActionV2 {
public:
    explicit DVBottomSheetHeaderLoadingAction(QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 26, 26 }; }
};

// The frame of a second-generation sheet: a header (title, optional
// subtitle, close button or header actions) above a rounded body card.
class DVBottomSheetV2 : public QWidget {
public:
    struct Options {
        QString title;
        std::optional<QString> subtitle;
        bool plainClose = false;
        double closeIconSize = 17;
        QMargins closePadding;
        QList<DVHeaderActionV2 *> headerActions;
        QWidget *child = nullptr;
        std::optional<QColor> headerColor;
        std::optional<QColor> listColor;
        double heightFactor = 0.9;
        bool fixedHeight = false;
    };
    explicit DVBottomSheetV2(Options options, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    FitTextLabel *titleLabel() const { return _title; }
    FitTextLabel *subtitleLabel() const { return _subtitle; }
    QWidget *header() const { return _header; }
    QWidget *bodyCard() const { return _card; }
    // The header's right slot: these actions, or the close button when none.
    void setHeaderActions(QList<DVHeaderActionV2 *> actions);
    // The title block's vertical padding: 20, or 12 with a subtitle.
    int titlePadding() const { return _o.subtitle ? 12 : 20; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double screenHeight() const;
    int clampHeight(int height) const;

    Options _o;
    QWidget *_header = nullptr;
    QWidget *_card = nullptr;
    QWidget *_actionSlot = nullptr;
    FitTextLabel *_title = nullptr;
    FitTextLabel *_subtitle = nullptr;
};
