#pragma once

#include <QString>

// A generated bill database for the benchmarks: `count` bills over ten
// years (2015 to 2024) in three books, with categories, sub-categories,
// tags and Chinese remarks. Built once and kept under `dir`; later runs
// reuse the file.
QString ensureBillFixture(const QString &dir, int count);

// First second of a month (local time) of the fixture's span.
qint64 fixtureMonthStart(int year, int month);
