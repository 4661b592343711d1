#pragma once

#include <QWidget>

class ActivityIndicator;

// An app-bar action shown only while a synchronisation run is in progress:
// a spinner that answers a press with the "syncing" toast.
class SyncIngActionButton : public QWidget {
    Q_OBJECT
public:
    explicit SyncIngActionButton(QWidget *parent = nullptr);

    void rebuild();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ActivityIndicator *_indicator;
};
