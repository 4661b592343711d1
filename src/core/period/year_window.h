#pragma once

// The window of at most five years that the range year switch shows, kept
// inside the allowed years. A bound of 0 or less means "no bound".
class YearWindow {
public:
    YearWindow(int currentYear, int minYear, int maxYear);

    int start() const { return _start; }
    int end() const { return _end; }

    bool canGoLeft() const { return !(_minYear >= 1 && _start <= _minYear); }
    bool canGoRight() const { return !(_maxYear >= 1 && _end >= _maxYear); }
    // Five years back; the next window starts after the present end.
    void goLeft();
    void goRight();

    static constexpr int kSpan = 5;

private:
    void ensureRange();

    int _minYear;
    int _maxYear;
    int _start;
    int _end;
};
