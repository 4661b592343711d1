#pragma once

#include "bean/book.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class BookReadsPresenter;
class ProcessButton;
class QLabel;
class ServerUnreachableNotice;
class TextEditingController;

// The invitation code of one book, asked anew each time the sheet opens,
// with a button that copies it.
class BookInviteCodeSheet : public QWidget {
    Q_OBJECT
public:
    explicit BookInviteCodeSheet(qint64 bookId, QWidget *parent = nullptr);

    QCoro::Task<> load();
    void copyCode();
    std::optional<QString> code() const { return _code; }
    QLabel *codeLabel() const { return _label; }
    QWidget *copyButton() const { return _copy; }
    ServerUnreachableNotice *failureNotice() const { return _failed; }

private:
    qint64 _bookId;
    BookReadsPresenter *_presenter;
    std::optional<QString> _code;
    QLabel *_label = nullptr;
    QWidget *_copy = nullptr;
    ServerUnreachableNotice *_failed = nullptr;
};

// A book's cover tile without actions (the preview of a book to join).
class BookTileView : public QWidget {
public:
    explicit BookTileView(Book book, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return { 360, heightForWidth(360) }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Book _book;
};

// Joins someone else's book by its code: the code is looked up first and
// its book shown, then joined.
class JoinBookPage : public AssetFormFrame {
    Q_OBJECT
public:
    explicit JoinBookPage(QWidget *parent = nullptr);

    QCoro::Task<> _startGetBookInfo();
    QCoro::Task<> _startJoin();
    TextEditingController *codeController() const { return _code; }
    std::optional<Book> foundBook() const { return _found; }

private:
    void showFound();
    void _showInviteCodeGuideSheet();

    BookReadsPresenter *_presenter;
    TextEditingController *_code = nullptr;
    ProcessButton *_lookup = nullptr;
    ProcessButton *_join = nullptr;
    std::optional<Book> _found;
    QString _foundCode;
    bool _busy = false;
};
