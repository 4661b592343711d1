#pragma once

#include <QSizeF>
#include <QWidget>

#include <functional>

// Narrows its content on wide windows: the full width on a mobile width; on
// a tablet width 80 % in portrait and 60 % in landscape; on a desktop width
// 60 % and 40 %, centred.
class WidthResponsiveFrame : public QWidget {
    Q_OBJECT
public:
    explicit WidthResponsiveFrame(std::function<QWidget *()> builder, QWidget *parent = nullptr);

    static double widthFactor(QSizeF window);
    QWidget *content() const { return _content; }

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    void relayout();

    QWidget *_content = nullptr;
};
