#pragma once

#include "bean/book.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>

class DVButtonV2;

// Deletes every bill of one book between two days, both included: the
// server first, then the same bills here. A warning, a danger button and a
// typed confirmation code stand before anything is sent.
class ClearBookPage : public AssetFormFrame {
    Q_OBJECT
public:
    // A book that the signed-in user does not own is not preset.
    explicit ClearBookPage(std::optional<Book> book = std::nullopt, QWidget *parent = nullptr);

    // Picked dates go through here: a start after the end (or an end before
    // the start) is refused with a toast and the old value stays.
    void setStart(QDate day);
    void setEnd(QDate day);
    void setBook(Book book);
    void _showConfirmDialog();
    QCoro::Task<> _startClear();

    std::optional<Book> chosenBook() const { return _book; }
    std::optional<QDate> start() const { return _start; }
    std::optional<QDate> end() const { return _end; }
    bool busy() const { return _busy; }

private:
    QCoro::Task<> _chooseBook();
    QCoro::Task<> _showDatePicker(bool start);
    void refreshRows();

    std::optional<Book> _book;
    std::optional<QDate> _start;
    std::optional<QDate> _end;
    bool _busy = false;
    bool _signedIn = false;
    AssetValueRow _bookRow;
    AssetValueRow _startRow;
    AssetValueRow _endRow;
    DVButtonV2 *_button = nullptr;
};
