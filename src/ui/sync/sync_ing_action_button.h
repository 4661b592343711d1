#pragma once

#include "ui/base/dv_tappable.h"

class ActivityIndicator;

// An app-bar action shown only while a synchronisation run is in progress:
// a spinner that answers a press with the "syncing" toast.
class SyncIngActionButton : public DVTappable {
    Q_OBJECT
public:
    explicit SyncIngActionButton(QWidget *parent = nullptr);

    void rebuild();

private:
    ActivityIndicator *_indicator;
};
