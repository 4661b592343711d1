#pragma once

#include <QByteArray>
#include <QDate>
#include <QtGlobal>
#include <vector>

// Bounds [start, end) in Unix seconds of the local day or month of the last
// time looked up. Sorted bills mostly share the day or month of the bill
// before them, and each local-time conversion is slow (it rereads the zone),
// so the spans found are kept for every later walk of the thread over the
// same times, by every cache of the unit: a list made for a period shown
// for the first time finds the days another list found before it. Kept
// spans hold only while the system's zone is the one they were found in.
class LocalSpanCache {
public:
    enum class Unit { day, month };

    explicit LocalSpanCache(Unit unit);

    bool contains(qint64 time) const { return _end > _start && time >= _start && time < _end; }
    // First day of the span; valid while the span holds a time.
    const QDate &first() const { return _first; }
    // Moves the span to the day or month of the time; false when the span
    // found does not hold it (a zone whose midnight is skipped).
    bool cover(qint64 time);
    // Whether both times fall on one local day (or in one local month).
    bool same(qint64 a, qint64 b);
    // Before a walk: forgets the last span, and the spans kept when the
    // system's zone is no longer the one they were found in.
    void startWalk();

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

    // The spans of one unit found on this thread.
    struct Known {
        std::vector<Span> spans; // by start, apart from each other
        QByteArray zone; // the system zone they were found in
    };
    static Known &knownOf(Unit unit);

    Unit _unit;
    qint64 _start = 0;
    qint64 _end = 0;
    QDate _first; // first day of the span
    QDate _next; // first day after it
    Known &_known;
    size_t _lastKnown = 0;
};
