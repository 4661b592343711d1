/*
 * Works out pie chart geometry without drawing anything: the visible share of each slice, and the
 * text, width cap and vertical place of side labels. The functions keep no state between calls.
 * Only arrangePieSide changes its input, sorting the pointers and rewriting each label's top.
 */
#include "core/chart/pie_geometry.h"

#include "utils/grapheme_text.h"

#include <algorithm>

std::vector<double> calculateVisualPieRatios(const std::vector<double> &values, double total)
{
    std::vector<double> shares(values.size(), 0.0);
    // The negated test also catches a total that is not a number.
    if (!(total > 0))
        return shares;
    int positive = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        shares[i] = values[i] / total;
        if (shares[i] > 0)
            ++positive;
    }
    if (positive <= 1)
        return shares;
    // The floor is 0.015 up to 66 positive slices; from 67 on, 1 / positive is smaller and takes
    // over, so the floors together cannot exceed the ring.
    const double m = std::min(1.0 / positive, 0.015);
    double large = 0;
    std::vector<size_t> small;
    for (size_t i = 0; i < shares.size(); ++i) {
        if (shares[i] > 0 && shares[i] >= m)
            large += shares[i];
        else if (shares[i] > 0)
            small.push_back(i);
    }
    if (small.empty())
        return shares;
    const double reserved = m * static_cast<double>(small.size());
    std::vector<double> out(shares.size(), 0.0);
    if (reserved >= 1 || large <= 0) {
        for (size_t i = 0; i < shares.size(); ++i)
            out[i] = shares[i] > 0 ? 1.0 / positive : 0;
        return out;
    }
    for (size_t i = 0; i < shares.size(); ++i) {
        if (shares[i] <= 0)
            out[i] = 0;
        else if (shares[i] < m)
            out[i] = m;
        else
            out[i] = shares[i] * (1 - reserved) / large;
    }
    return out;
}

QString formatPieLabelName(const QString &label)
{
    if (graphemeLength(label) > 8)
        return graphemePrefix(label, 8) + QStringLiteral("...");
    return label;
}

double pieLabelWidthCap(double width)
{
    return std::clamp(0.42 * width, 60.0, 180.0);
}

namespace {
double stackPass(std::vector<PieLabelInfo *> &side)
{
    double next = 6;
    for (PieLabelInfo *l : side) {
        l->top = std::max(l->top, next);
        next = l->top + l->height + 4;
    }
    return next;
}
} // namespace

void arrangePieSide(std::vector<PieLabelInfo *> &side, double height)
{
    if (side.empty())
        return;
    std::stable_sort(side.begin(), side.end(),
        [](const PieLabelInfo *a, const PieLabelInfo *b) { return a->top < b->top; });
    const double next = stackPass(side);
    // Takes off the gap after the last label and adds the bottom margin: a stack ending at 50
    // gives next 54, so a height of 50 overflows by 6.
    const double overflow = next - 4 + 6 - height;
    if (overflow > 0) {
        for (PieLabelInfo *l : side)
            l->top -= overflow;
        stackPass(side);
    }
}
