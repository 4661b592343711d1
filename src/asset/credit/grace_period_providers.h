#pragma once

#include <QObject>

// The shared grace-period state: the feature switch (from the user switch
// "graceperiod", turned off from the list page) and a reload signal for the
// loaded card list that the entry line of the account list shows.
class GracePeriodProviders : public QObject {
    Q_OBJECT
public:
    static GracePeriodProviders &instance();

    bool switchOn() const;
    void setSwitchOn(bool on);
    // Asks every view of the card list to load it again.
    void reload() { emit reloadRequested(); }
    void resetForTest();

signals:
    void switchChanged(bool on);
    void reloadRequested();

private:
    mutable int _switch = -1; // -1 until first read from the user switch
};
