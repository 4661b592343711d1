#pragma once

#include "bean/book.h"
#include "common/records/category.h"
#include "core/category/category_delete_texts.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ManagePresenter;
class QLabel;
class QVBoxLayout;

// Deleting a category that still has bills: the user picks the category
// (of this book or another) that takes them over, reads what will happen,
// types the confirmation code, and the category goes with its bills moved.
class CategoryDeleteCheckPage : public QWidget {
    Q_OBJECT
public:
    CategoryDeleteCheckPage(Category category, qint64 count, qint64 other, QWidget *parent = nullptr);

    bool _isMoveToNewBook() const;
    CategoryDeleteFacts facts() const;
    void setReplacement(const Category &replacement, const std::optional<Book> &book);
    QCoro::Task<> _chooseNewCategory();
    void _beforeDelete();
    QCoro::Task<> _doDelete();

    QWidget *confirmButton() const { return _confirm; }
    QLabel *optionLabel() const { return _option; }
    QLabel *countLabel() const { return _count; }

private:
    void rebuild();

    Category _category;
    qint64 _own;
    qint64 _other;
    std::optional<Category> _replacement;
    std::optional<Book> _book;
    ManagePresenter *_presenter;
    QLabel *_chosenName = nullptr;
    QLabel *_chosenBook = nullptr;
    QLabel *_count = nullptr;
    QLabel *_option = nullptr;
    QLabel *_newBook = nullptr;
    QWidget *_confirm = nullptr;
};
