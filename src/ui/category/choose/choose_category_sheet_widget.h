#pragma once

#include "bean/book.h"
#include "common/records/category.h"
#include "ui/v2/components/dv_header_action_v2.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ChooseCategoryPresenter;

// The book switch in the chooser's title row: the book's name (or "Books")
// and a right arrow, in the highlighted colour.
class ChooseCategoryBookAction : public DVHeaderActionV2 {
public:
    explicit ChooseCategoryBookAction(QWidget *parent = nullptr);
    void setText(QString text);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

struct ChooseCategorySheetOptions {
    QList<qint64> excludeIds;
    bool withBookEntry = false; // the book switch in the title row
};

// The general category chooser, a list sheet of the shared base: the local
// categories of a book at once, then the server's when due (a shared book
// always). Lists roots only (depth 1) or each root with its subcategories
// under it (depth 2), leaves out given ids, and can switch to another book
// from its title. It reports a tap with the category and the book shown; it
// never closes itself.
class ChooseCategorySheetWidget : public AbsListSheetWidget<Category> {
    Q_OBJECT

public:
    using OnSelect = std::function<void(const Category &, const std::optional<Book> &)>;

    using Options = ChooseCategorySheetOptions;

    ChooseCategorySheetWidget(QString title, std::optional<qint64> bookId, int depth, int type,
        OnSelect onSelect, Options options = {}, QWidget *parent = nullptr);
    ~ChooseCategorySheetWidget() override;

    const std::optional<Book> &book() const { return _book; }
    std::optional<qint64> bookId() const { return _bookId; }
    ChooseCategoryBookAction *bookAction() const { return _bookAction; }
    // The category of each row, in order.
    QList<qint64> rowIds() const;
    // Where row `index` is drawn in the list's viewport.
    QRect rowRect(int index);

    // Makes `picked` the sheet's book and reloads, unless it is the same book.
    void onBookPicked(const Book &picked);

protected:
    QCoro::Task<std::optional<QList<Category>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Category>> local) override;
    QCoro::Task<std::optional<QList<Category>>> loadFromAPI() override;
    QList<ActionItem> buildActions() override;
    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    QCoro::Task<> _findBook();
    QCoro::Task<> _chooseBook();
    void updateBookAction();
    qint64 listBookId() const;

    std::optional<Book> _book;
    std::optional<qint64> _bookId = -1;
    int _depth;
    int _type;
    OnSelect _onSelect;
    Options _o;
    ChooseCategoryPresenter *_presenter = nullptr;
    ChooseCategoryBookAction *_bookAction = nullptr;
};
