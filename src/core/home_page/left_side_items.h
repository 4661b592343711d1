#pragma once

#include <QList>
#include <QString>

// One navigation item of the left column.
struct LeftSideItem {
    QString key;
    QString title;
    QString icon; // drawn when not selected
    QString selectedIcon;
};

// What decides which items the column shows.
struct LeftSideConditions {
    bool showSearch = false;
    bool signedIn = false;
    bool assetOn = true; // the account switch
    bool baoxiaoOn = false; // the reimbursement switch
};

// The column's items below its header, top to bottom; a hidden item is left out.
QList<LeftSideItem> leftSideItems(const LeftSideConditions &c);
