#pragma once

#include "bean/book.h"
#include "bean/book_type.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <QCoro/QCoroTask>

#include <optional>

class MainHeaderWidget;
class ProcessButton;
class ServerUnreachableNotice;
class TextEditingController;

// Creates a book (no `editBook`) or edits one: a live header preview with
// the chosen cover, the cover chooser with an own picture, the type (new
// books only), the name, the display mode and, monthly, the first day of a
// month. Saving sends the book; the server's answer is stored and the
// screens are told by events.
class BookSubmitPage : public AssetFormFrame {
    Q_OBJECT
public:
    explicit BookSubmitPage(std::optional<Book> editBook = std::nullopt, QWidget *parent = nullptr);

    QCoro::Task<> _onSave();
    QCoro::Task<> _changeMode();
    QCoro::Task<> _chooseStartDate();
    QCoro::Task<> _chooseType();
    QCoro::Task<> _startChooseCover();
    QCoro::Task<> _startChooseImage();

    std::optional<QString> cover() const { return _cover; }
    std::optional<QString> range() const;
    int startDay() const { return _startDay; }
    TextEditingController *nameController() const { return _name; }
    bool busy() const { return _busy; }
    ServerUnreachableNotice *unreachableNotice() const { return _unreachable; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setConfig(std::optional<BookConfig> config);
    void setCover(std::optional<QString> cover);
    void refreshRows();

    std::optional<Book> _edit;
    std::optional<BookType> _type;
    std::optional<BookConfig> _config;
    std::optional<QString> _cover;
    int _startDay = 1;
    bool _busy = false;
    TextEditingController *_name = nullptr;
    MainHeaderWidget *_header = nullptr;
    AssetValueRow _typeRow;
    AssetValueRow _modeRow;
    AssetValueRow _dayRow;
    OptionEditItem *_nameRow = nullptr;
    ProcessButton *_save = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
};
