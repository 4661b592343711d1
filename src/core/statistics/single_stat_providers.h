#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The shared state of the single statistics pages: the period lives in
// categoryDateProvider (the current year once the first page opens), the
// related tags are dropped with the last page, and the month-start choice
// lasts for the process.
class SingleStatProviders : public QObject {
    Q_OBJECT
public:
    static SingleStatProviders &instance();

    // Held by each open page.
    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
    };

    bool useBookStartDate() const { return _useBookStart; }
    void setUseBookStartDate(bool value);
    const QSet<QString> &additionalTagIds() const { return _tags; }
    void setAdditionalTagIds(QSet<QString> ids);
    int leaseCount() const { return _leases; }

    void resetForTest();

signals:
    void useBookStartDateChanged();
    void additionalTagIdsChanged();

private:
    SingleStatProviders() = default;
    bool _useBookStart = true;
    QSet<QString> _tags;
    int _leases = 0;
};
