#pragma once

#include <QString>

// How bill rows look in every bill list: the three per-user display
// switches, read from the home page's shared switch providers.
struct BillDisplaySettings {
    bool showIcon = false; // category icons instead of type dots
    bool fullCategory = false; // parent and child category names
    bool remarkFirst = false; // the remark takes the title's place

    bool operator==(const BillDisplaySettings &) const = default;

    // The values the providers hold now.
    static BillDisplaySettings current();

    static const QString kShowIconKey; // "billshowicon"
    static const QString kFullCategoryKey; // "billfullcategory"
    static const QString kRemarkFirstKey; // "billremarkfirst"
};

// Changes one display switch: the provider first (every row on screen
// redraws), then the per-user store, then, while signed in, the server's
// user configuration through the user switches' queue.
class BillDisplaySwitches {
public:
    static void toggleBillShowIcon();
    static void toggleBillFullCategory();
    static void toggleBillRemarkFirst();
    // Stores and sends one switch by its per-user key.
    static void onUpdateSwitch(const QString &key, bool value);
};
