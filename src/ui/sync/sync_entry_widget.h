#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

class ActivityIndicator;
class QLabel;

// The first-sync card of the home bill lists: invites a user who has never
// synchronised to start, and shows the run's progress. It takes no space
// once an overall pull time is stored.
class SyncEntryWidget : public DVTappable {
    Q_OBJECT
public:
    // What the card reads and starts; the synchroniser by default.
    struct Source {
        std::function<qint64()> lastSyncSec;
        std::function<void()> startSync;
    };

    // `newStyle`: the card colour of the newer design instead of the
    // ordinary card background.
    explicit SyncEntryWidget(bool newStyle, QWidget *parent = nullptr, Source source = {});

    // Reads the published state and the stored pull time again.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void onTap();

    bool _newStyle;
    Source _source;
    QLabel *_status;
    ActivityIndicator *_indicator;
};
