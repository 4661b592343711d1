#pragma once

#include "bean/book_type.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QListView>
#include <QStringList>
#include <QWidget>

#include <functional>

class BookReadsPresenter;
class QStandardItemModel;
class QLabel;

// The cover chooser of the book form: the upload tile, the blank cover,
// then the covers the server lists (cached for a day), two a row. A tap on a
// cover reports its address ("-" for the blank one); the upload tile shows
// the image tips first and, once confirmed, closes and runs `onUpload`.
class ChooseBookCoverSheet : public QWidget {
    Q_OBJECT
public:
    ChooseBookCoverSheet(std::function<void(const QString &)> onChoose, std::function<void()> onUpload,
        QWidget *parent = nullptr);

    QCoro::Task<> load();
    // The cells as shown: "upload", "-", then the covers; empty before any.
    QStringList cells() const;
    void tapCell(int index);
    QListView *grid() const { return _grid; }

    static constexpr const char *kUploadCell = "upload";

private:
    void showCovers(QStringList covers);
    QCoro::Task<> startUpload();

    std::function<void(const QString &)> _onChoose;
    std::function<void()> _onUpload;
    BookReadsPresenter *_presenter;
    QListView *_grid = nullptr;
    QStandardItemModel *_model = nullptr;
    QLabel *_state = nullptr;
};

// The book types the server lists (cached for two hours), one row each
// with its icon, name and description.
class ChooseBookTypeSheet : public AbsListSheetWidget<BookType> {
    Q_OBJECT
public:
    ChooseBookTypeSheet(
        QString title, std::function<void(const BookType &)> onChoose, QWidget *parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<BookType>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<BookType>> local) override;
    QCoro::Task<std::optional<QList<BookType>>> loadFromAPI() override;
    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    std::function<void(const BookType &)> _onChoose;
    BookReadsPresenter *_presenter;
};
