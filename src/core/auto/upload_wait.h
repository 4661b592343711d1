#pragma once

#include <QObject>
#include <QString>

// One-shot end of an automation screenshot's upload: the queue's listener
// emits it once the item was uploaded or failed.
class UploadWait : public QObject {
    Q_OBJECT
signals:
    void ended(QString key, bool uploaded);
};
