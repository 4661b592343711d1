#pragma once

#include "common/records/tag.h"

#include <QList>
#include <QObject>

// A shared integer that screens increment to make their followers reload.
class CounterProvider : public QObject {
    Q_OBJECT
public:
    int state() const { return _state; }
    void increment();
    void resetForTest() { _state = 0; }

signals:
    void changed(int state);

private:
    int _state = 0;
};

// Increased by the tag management pages after each change, so that an open
// tag selection sheet reloads.
CounterProvider &refreshTagsSelectProvider();
// Followed by the tag list and the archive list of the tag management page.
CounterProvider &refreshTagListProvider();
CounterProvider &refreshArchiveTagProvider();
// After any tag or group change: the tag list, the archive list and an open
// selection sheet reload from the local tables, in this order.
void refreshAllTagLists();

// The tags chosen on the bill entry page; the tag selection sheet
// overwrites it with a copy of its selection on every change.
class BillTagsProvider : public QObject {
    Q_OBJECT
public:
    const QList<Tag> &tags() const { return _tags; }
    void setTags(QList<Tag> tags);
    void resetForTest() { _tags.clear(); }

signals:
    void changed();

private:
    QList<Tag> _tags;
};

BillTagsProvider &billTagsProvider();
