#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

// The fixed-decimals rule: write a double with exactly `digits` fraction
// digits the way ECMAScript's Number.prototype.toFixed does (exact binary
// value to the nearest, exact ties away from zero) and read that text back.
// printf rounds exact ties to even, so it cannot be used on its own.
QString toFixedText(double value, int digits);
double fixedN(double value, int digits);

// Money arithmetic: every result is cut back to a fixed number of decimals,
// so representation errors of doubles never pile up in stored sums.
class Decimal {
public:
    static double add(double a, double b) { return fixedN(a + b, 2); }
    static double sub(double a, double b) { return fixedN(a - b, 2); }
    static double multiple(double a, double b) { return fixedN(a * b, 2); }
    static double div(double a, double b, int digital = 2) { return fixedN(a / b, digital); }
    static double forceDigital(double v) { return fixedN(v, 2); }
    // Cuts after every addition, not once at the end.
    static double addM(std::initializer_list<double> values);
    static double addM(const std::vector<double> &values);
};
