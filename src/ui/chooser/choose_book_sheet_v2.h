#pragma once

#include "bean/book.h"
#include "core/book/book_list_presenter.h"
#include "core/chooser/book_selection.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <functional>
#include <memory>
#include <optional>

struct ChooseBookSheetOptions {
    std::function<void(const Book &)> onSelect;
    QString title;
    int visibleFilter = BookVisibility::kAll;
    bool singleChoice = true;
    std::optional<QSet<qint64>> selectedBookIds;
    qint64 currentBookId = -2; // -2: none
    std::optional<QList<ActionItem>> actions;
    // Ready rows that are shown without loading (previews); callers leave it.
    std::optional<QList<Book>> presetBooks;
};

// The book chooser: the user's own and shared books, the chosen ones marked.
// Every tap is reported after the choice changed; the sheet never closes
// itself.
class ChooseBookSheetV2 : public AbsListSheetWidget<Book> {
public:
    explicit ChooseBookSheetV2(ChooseBookSheetOptions options, QWidget *parent = nullptr);

    const QSet<qint64> &selectedIds() const { return _selection.ids(); }
    // Clears the choice when every listed book is chosen, else chooses them
    // all; the books now chosen.
    QList<Book> selectAll();
    // The visible title: with its count from 5 books on.
    QString titleText() const;

    // Single choice on top of `context`: the tapped book, or none when dismissed.
    // `visibleFilter` kAll lists hidden books too.
    static QCoro::Task<std::optional<Book>> pickOne(
        QWidget *context, qint64 currentBookId, int visibleFilter = BookVisibility::kVisible);

protected:
    QCoro::Task<std::optional<QList<Book>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Book>> local) override;
    QCoro::Task<std::optional<QList<Book>>> loadFromAPI() override;
    void onGetData(std::optional<QList<Book>> list) override;
    QList<ActionItem> buildActions() override;

    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    void updateTitle();

    ChooseBookSheetOptions _b;
    BookSelection _selection;
    BookListPresenterImpl _presenter;
};
