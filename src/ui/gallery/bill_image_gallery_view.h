#pragma once

#include "core/search/bill_image_gallery_data.h"

#include <QSet>
#include <QWidget>

#include <functional>

// The gallery's month sections, painted: each a header that folds its
// section, then a grid of square thumbnails four to a row with an amount
// badge; after the last section a spinner while loading, else "Load more"
// while more may come. Thumbnails come from the one image cache.
class BillImageGalleryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 4;
    static constexpr int kHeaderHeight = 51;
    static constexpr int kFooterHeight = 72;

    explicit BillImageGalleryView(QWidget *parent = nullptr);

    void setSections(
        QList<BillImageMonthSection> sections, const QSet<QString> &collapsed, bool loading, bool finished);
    const QList<BillImageMonthSection> &sections() const { return _sections; }

    std::function<void(const QString &sectionKey)> onToggleSection;
    std::function<void(const BillImageItem &item)> onOpenItem;
    std::function<void()> onLoadMore;

    // What a tap at the point reaches (for the taps and the tests).
    const BillImageItem *itemAt(QPoint p) const;
    std::optional<QString> sectionAt(QPoint p) const;
    bool loadMoreAt(QPoint p) const;
    QRect itemRect(const QString &key) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Placed {
        QRect rect;
        int section = -1;
        int item = -1; // -1: the section's header
    };
    void relayout();
    int cellSize(int width) const;

    QList<BillImageMonthSection> _sections;
    QSet<QString> _collapsed;
    bool _loading = false;
    bool _finished = true;
    QList<Placed> _placed;
    QRect _footer;
    int _height = 0;
};
