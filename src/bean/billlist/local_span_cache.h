#pragma once

#include <QByteArray>
#include <QDate>
#include <QtGlobal>
#include <vector>

// Bounds [start, end) in Unix seconds of the local day or month of the last
// time looked up. Sorted bills mostly share the day or month of the bill
// before them, and each local-time conversion is slow (it rereads the zone),
// so the spans found are also kept for the next walk over the same times.
class LocalSpanCache {
public:
    enum class Unit { day, month };

    explicit LocalSpanCache(Unit unit)
        : _unit(unit)
    {
    }

    bool contains(qint64 time) const { return _end > _start && time >= _start && time < _end; }
    // First day of the span; valid while the span holds a time.
    const QDate &first() const { return _first; }
    // Moves the span to the day or month of the time; false when the span
    // found does not hold it (a zone whose midnight is skipped).
    bool cover(qint64 time);
    // Whether both times fall on one local day (or in one local month).
    bool same(qint64 a, qint64 b);
    // Before a walk: forgets the last span, and every span kept when the
    // system's zone is no longer the one they were found in.
    void startWalk();
    // Forgets every span.
    void clear();

private:
    struct Span {
        qint64 start;
        qint64 end;
        QDate first;
        QDate next;
    };

    void clearCurrent()
    {
        _start = _end = 0;
        _first = _next = QDate();
    }
    bool recall(qint64 time);
    void keep();

    Unit _unit;
    qint64 _start = 0;
    qint64 _end = 0;
    QDate _first; // first day of the span
    QDate _next; // first day after it
    std::vector<Span> _known; // by start, apart from each other
    size_t _lastKnown = 0;
    QByteArray _zone; // the system zone `_known` was found in
};
