#pragma once

#include "ui/base/dv_tappable.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;

enum class NoticeType { info, success, warning };

// The colours of a notice tone in one theme.
struct NoticeTone {
    QColor accent; // icon, press highlight and splash
    QColor tint; // left end of the card's gradient
};
NoticeTone noticeTone(NoticeType type, bool dark);

// The round badge holding the tone's icon.
void paintNoticeBadge(QPainter &p, const QRectF &box, NoticeType type, bool dark);

// A rounded notice card: the tone's icon badge, a bold title, optional rich
// text and an optional second line. With `onTap` it is a button.
class NoticeWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        NoticeType type = NoticeType::info;
        QString title;
        std::optional<QString> desc;
        QWidget *richText = nullptr;
        std::function<void()> onTap;
    };
    explicit NoticeWidget(Options options, QWidget *parent = nullptr);

    // The tap surface; none without `onTap`.
    DVTappable *tapSurface() const { return _tap; }
    QLabel *descLabel() const { return _desc; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    NoticeType _type;
    DVTappable *_tap = nullptr;
    QLabel *_desc = nullptr;
};
