#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// The shown name of the server location, shared by every location row, so
// two rows on screen always say the same.
class LocationState : public QObject {
    Q_OBJECT
public:
    static LocationState &instance();

    QString name() const;
    void setName(const QString &name);
    // Stores the choice (the same steps also for the choice already made),
    // then shows the new name.
    QCoro::Task<> choose(bool overseas);
    // Points the app at the person's own server (kept for later starts);
    // false with nothing changed when the address is refused (plain http
    // beyond this machine, or not an address).
    bool chooseOwnServer(const QString &url);
    // On a device outside mainland China, switches to overseas once.
    QCoro::Task<> guessLocation();
    // Forgets the shown name; the next read takes the stored choice.
    void resetForTest() { _name.clear(); }

signals:
    void changed(const QString &name);

private:
    LocationState() = default;
    mutable QString _name;
};
