#pragma once

#include "core/bill/bill_preview_content.h"
#include "ui/base/dv_tappable.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

// One row of the preview card: the label on the left and, right-aligned,
// the value with the lines under it (and the flag chip on the money row).
// Tags and images get their own rows below.
class BillPreviewRow : public DVTappable {
    Q_OBJECT
public:
    BillPreviewRow(BillPreviewContent::Row row, int billType, QWidget *parent = nullptr);
    const BillPreviewContent::Row &row() const { return _row; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 120, sizeHint().height() }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BillPreviewContent::Row _row;
    int _billType;
};

// The image strip of the preview: thumbnails from the right edge, a tap
// opens the viewer at the image under it.
class BillPreviewImagesRow : public DVTappable {
public:
    BillPreviewImagesRow(
        QString label, QStringList urls, std::function<void(int)> onImage, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The thumbnail side: 48 on mobile widths, else 64.
    int side() const;
    QList<QRectF> thumbRects() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QString _label;
    QStringList _urls;
    std::function<void(int)> _onImage;
};

// A header action of the preview: a rounded chip with a 15 label; the delete
// chip shows the error colour on a 15 % tint of it.
class BillPreviewActionChip : public DVTappable {
public:
    BillPreviewActionChip(QString text, bool danger, std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    bool _danger;
};
