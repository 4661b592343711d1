#pragma once

#include <QPointer>
#include <QWidget>

// The right pane of the side-navigation home: the page of the current
// navigation key, built anew on every change of the key and clipped to the
// pane. Pages of other features come by route name; a name nothing defines
// shows the page that says it is not available yet.
class MainRightContentDelegate : public QWidget {
    Q_OBJECT
public:
    explicit MainRightContentDelegate(QWidget *parent = nullptr);

    QString shownKey() const { return _key; }
    QWidget *page() const { return _page; }

private:
    void showKey(const QString &key);

    QString _key;
    QPointer<QWidget> _page;
};
