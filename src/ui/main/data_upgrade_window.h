#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// Shown while the opener upgrades the local file before the main window can
// be built: the window is up at once and tells which step it is at. Closing
// it quits; the upgrade stops and the next start finishes it.
class DataUpgradeWindow : public QWidget {
public:
    explicit DataUpgradeWindow(QWidget *parent = nullptr);

    // Follows the progress holder.
    void refresh();
    // The main window takes over: closing now no longer quits.
    void handOver();

protected:
    void paintEvent(QPaintEvent *) override;
    void closeEvent(QCloseEvent *) override;

private:
    QLabel *_title;
    QLabel *_step;
    bool _handedOver = false;
};
