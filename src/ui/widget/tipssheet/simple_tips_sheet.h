#pragma once

#include "ui/v2/components/bottom_sheet_v2.h"

class QLabel;

// A second-generation sheet with a title and one centred paragraph.
class SimpleTipsSheet : public DVBottomSheetV2 {
public:
    SimpleTipsSheet(QString title, QString text, QWidget *parent = nullptr);

    QLabel *paragraph() const { return _paragraph; }
    // The paragraph's markup: the text escaped, centred, at line height 1.6.
    static QString paragraphHtml(const QString &text);

private:
    static Options sheetOptions(QString title, QWidget *child);
    QLabel *_paragraph = nullptr;
};
