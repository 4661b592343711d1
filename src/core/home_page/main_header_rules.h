#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"

#include <QString>

#include <optional>

// One total of the header card: its label and its formatted amount.
struct HeaderPreviewItem {
    QString label;
    QString amount;
};

// What the header card shows for a period list and a preview mode: the
// large total and the two of the bottom line.
struct HeaderPreview {
    HeaderPreviewItem top;
    HeaderPreviewItem first;
    HeaderPreviewItem second;

    // "first: amount  second: amount", the bottom line as one text.
    QString bottomLine() const;
    // The card's spoken label: the header title, then every label and amount.
    QString semanticsLabel() const;
};

// The choices of the header card above the home bill list; it computes no
// totals of its own, only chooses, labels and formats the list's.
class MainHeaderRules {
public:
    enum class PeriodKind { All, Year, Month };
    static constexpr const char *kPreviewModeKey = "previewMode";

    static PeriodKind periodKind(const DateFilter &filter);
    // 0: expense large, 1: income large, 2: balance large.
    static HeaderPreview preview(const HomePageDataList &list, int mode);
    // The same for the period's totals given apart from its list.
    static HeaderPreview preview(const DateFilter &period, const StatSet &totals, int mode);
    // The stored mode; 2 when none is stored or it is out of range.
    static int readPreviewMode();
    // The mode after `mode`, stored for the signed-in user.
    static int switchPreviewMode(int mode);

    // The cover to show: the default while signed out, else the override
    // when given, else the current book's.
    static QString coverOf(const std::optional<QString> &override);
    // A cover names a picture unless it is empty or marks a plain colour.
    static bool showsPicture(const QString &cover);
    // The current book's name, or the default book name when it has none.
    static QString bookName();
};
