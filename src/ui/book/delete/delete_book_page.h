#pragma once

#include "bean/book.h"
#include "core/network/api/book_api.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

class BookReadsPresenter;
class ProcessButton;
class QLabel;

// Deletes a book the signed-in user owns with all its bills. It shows how
// many local bills go and asks the server whether instalments or repeating
// bills are left; while some are, the button only shakes the warning.
// Otherwise a typed confirmation code runs the deletion.
class DeleteBookPage : public AssetFormFrame {
    Q_OBJECT
public:
    explicit DeleteBookPage(Book book, QWidget *parent = nullptr);

    void _onDeleteClick();
    QCoro::Task<> _executeDelete();

    bool counting() const { return _counting; }
    int billCount() const { return _count; }
    const std::optional<BookDeleteCheckResult> &check() const { return _check; }
    QLabel *warning() const { return _warning; }
    double shakeOffset() const { return _shake; }

private:
    QCoro::Task<> _loadBillCount();
    QCoro::Task<> _runDeleteCheck();
    void _shakeWarning();
    void refresh();

    Book _book;
    BookReadsPresenter *_presenter;
    bool _busy = false;
    bool _counting = true;
    int _count = 0;
    std::optional<BookDeleteCheckResult> _check;
    double _shake = 0;
    AssetValueRow _countRow;
    QLabel *_warning = nullptr;
    ProcessButton *_button = nullptr;
};
