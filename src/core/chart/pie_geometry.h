#pragma once

#include <QString>

#include <optional>
#include <vector>

// Shares of the ring: tiny slices are given a minimum visible share so they
// stay visible; the angles of sectors and labels both come from here.
std::vector<double> calculateVisualPieRatios(const std::vector<double> &values, double total);

// A side label's name: at most 8 user-perceived characters, then "...".
QString formatPieLabelName(const QString &label);
// Width cap of a side label: 0.42 of the chart's width within 60 to 180.
double pieLabelWidthCap(double width);

// One side label while the labels are stacked.
struct PieLabelInfo {
    QString name;
    QString percentText;
    bool isRight = true;
    std::optional<double> left;
    std::optional<double> right;
    double height = 0;
    double maxWidth = 0;
    double top = 0;
    int slice = 0; // the slice it labels
};

// Stacks the labels of one side 6 from the top with 4 between them; a stack
// that runs past the bottom (margin 6) is first moved up, then stacked again.
void arrangePieSide(std::vector<PieLabelInfo *> &side, double height);
