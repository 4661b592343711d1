#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

// Geometry of the chevron at the end of tappable rows, in a size × size box.
struct ChevronStyle {
    double size = 17;
    QColor color;
    bool isRight = true;
};
void paintChevron(QPainter &p, const QRectF &box, const ChevronStyle &style);

// The chevron at the end of tappable rows: right-pointing, or down when
// `isRight` is false; size 17 and the hint colour unless given.
class ArrowIndicatorRightWidget : public QWidget {
    Q_OBJECT
public:
    explicit ArrowIndicatorRightWidget(std::optional<double> size = std::nullopt,
        std::optional<QColor> color = std::nullopt, bool isRight = true, QWidget *parent = nullptr);

    ChevronStyle style() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<double> _size;
    std::optional<QColor> _color;
    bool _isRight;
};
