#pragma once

#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QString>

#include <functional>
#include <optional>

struct SimpleOptionListSheetOptions {
    QList<QString> options;
    // Second line of each option, by index; a shorter list leaves the later rows without one.
    std::optional<QList<QString>> subTitles;
    // Picture of each option, by index (one per option when given and not empty).
    std::optional<QList<QString>> icons;
    // When given, paints every row instead of the standard row.
    std::optional<ListSheetRowPainter> itemBuilder;
    // The option with the check mark; -1 marks none.
    int selectedIndex = -1;
    double iconSize = 32;
    std::optional<QString> title;
    // The index and the text of a tapped option. The sheet stays open: the caller closes it.
    std::function<void(int, const QString &)> onSelected;
    QString semanticsIdentifier = QStringLiteral("simple_option_list_sheet");
};

// A list of text options with a check mark on the chosen one.
class SimpleOptionListSheet : public AbsListSheetWidget<QString> {
    Q_OBJECT
public:
    explicit SimpleOptionListSheet(SimpleOptionListSheetOptions options, QWidget *parent = nullptr);

    const SimpleOptionListSheetOptions &sheetOptions() const { return _s; }
    // Height of a row: 56, or 64 with a second line.
    int itemHeight(int index, int width) const override;
    std::optional<QString> subTitleAt(int index) const;

protected:
    QCoro::Task<std::optional<QList<QString>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<QString>> local) override;
    QCoro::Task<std::optional<QList<QString>>> loadFromAPI() override;

    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    SimpleOptionListSheetOptions _s;
};
