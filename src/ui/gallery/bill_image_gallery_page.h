#pragma once

#include "core/search/bill_image_gallery_data.h"
#include "ui/base/base_state.h"

#include <QSet>
#include <QWidget>

class BillImageGalleryView;
class BillImageLoader;
class EmptyListHintWidget;
class QLabel;
class QScrollArea;
class SearchWidgetInList;
class TextEditingController;
class ActivityIndicator;

// Every image of the bills matching the gallery's criteria, by month,
// newest first, with a search over the loaded images. Always drawn in the
// dark theme's colours.
class BillImageGalleryPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kLoadMoreDistance = 300;

    explicit BillImageGalleryPage(BillImageGalleryArgs args, QWidget *parent = nullptr);
    ~BillImageGalleryPage() override;

    BillImageLoader *loader() const { return _loader; }
    BillImageGalleryView *grid() const { return _grid; }
    bool isLoading() const { return _loading; }
    bool loadFailed() const { return _failed; }
    QList<BillImageItem> filteredItems() const;
    void setQuery(const QString &text);
    void toggleSection(const QString &key);
    void openPreview(const BillImageItem &item);
    // The first load: the loading mark shows until it ends, failed or not.
    void loadInitial();
    void reload();
    void loadMore();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> loadInitialTask();
    QCoro::Task<> reloadTask();
    QCoro::Task<> loadMoreTask();
    void rebuild();
    void onScroll();

    BillImageLoader *_loader = nullptr;
    bool _loading = true;
    bool _failed = false;
    QString _query;
    QSet<QString> _collapsed;
    TextEditingController *_search = nullptr;
    SearchWidgetInList *_searchBox = nullptr;
    QLabel *_found = nullptr;
    QScrollArea *_scroll = nullptr;
    BillImageGalleryView *_grid = nullptr;
    ActivityIndicator *_spinner = nullptr;
    EmptyListHintWidget *_empty = nullptr;
    EmptyListHintWidget *_noMatch = nullptr;
    QLabel *_failure = nullptr;
};
