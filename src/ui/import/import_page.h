#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/import_pack.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class DVButtonV2;
class ImportPresenter;
class ListTileWithLongTrailing;
class QLabel;
class QVBoxLayout;

// Where a signed-in user hands a bill file from another bookkeeping source
// to the server: file, source, optional book and linked account, then the
// upload, the parse and the preview.
class ImportPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportPage(QWidget *parent = nullptr);
    ~ImportPage() override;

    const std::optional<QString> &file() const { return _file; }
    const std::optional<ImportPlatform> &platform() const { return _platform; }
    const std::optional<Book> &book() const { return _book; }
    const std::optional<Asset> &bindAsset() const { return _bindAsset; }
    bool loading() const { return _loading; }
    int bookCount() const { return _bookCount; }
    bool enableAssetEntry() const;
    // The row of that semantics identifier, or none while it is hidden.
    ListTileWithLongTrailing *row(const QString &id) const;
    DVButtonV2 *startButton() const { return _start; }

    QCoro::Task<> chooseFile();
    QCoro::Task<> chooseSource();
    QCoro::Task<> chooseBook();
    QCoro::Task<> loadBindAccount(int subtype);
    QCoro::Task<> uploadFile();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    QCoro::Task<> loadBookCount();
    void openTutorial();
    void showRepeatTips();
    void showRejected(const QString &message);

    std::optional<QString> _file;
    std::optional<ImportPlatform> _platform;
    bool _loading = false;
    std::optional<Asset> _bindAsset;
    bool _assetOpen = false;
    std::optional<Book> _book;
    int _bookCount = -1;
    bool _bookCountAsked = false;

    ImportPresenter *_presenter = nullptr;
    QWidget *_fileCard = nullptr;
    QVBoxLayout *_fileRows = nullptr;
    QLabel *_note = nullptr;
    QLabel *_columns = nullptr;
    DVButtonV2 *_start = nullptr;
};
