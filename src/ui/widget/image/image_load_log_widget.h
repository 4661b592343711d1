#pragma once

#include "core/image/image_load_log.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DVSecondaryButton;
class QScrollArea;

// The diagnostic view of one picture download: time taken, each progress
// step and the picture host, with a button that drops the picture from the
// caches. A local file has no log: only the title row shows, and the button
// does nothing.
class ImageLoadLogWidget : public QWidget {
    Q_OBJECT
public:
    ImageLoadLogWidget(std::shared_ptr<const ImageLoadLog> log, std::function<void()> onCacheCleared,
        QWidget *parent = nullptr);

    const ImageLoadLog *log() const { return _log.get(); }
    // "耗时 …ms" when the log has both times.
    std::optional<QString> subtitle() const;
    // The host line, none without a log.
    std::optional<QString> hostLine() const;
    // One text per progress step, in order.
    QStringList stepLines() const;
    DVSecondaryButton *clearButton() const { return _clear; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _clearCache();
    double headerHeight() const;

    std::shared_ptr<const ImageLoadLog> _log;
    std::function<void()> _onCacheCleared;
    DVSecondaryButton *_clear = nullptr;
    QScrollArea *_scroll = nullptr;
};
