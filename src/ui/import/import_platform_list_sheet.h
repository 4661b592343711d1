#pragma once

#include "bean/import_pack.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <functional>

class ImportPresenter;
class ServerUnreachableNotice;

// The sources an import file can come from, asked from the server once per
// opening; a tap hands the source to the caller, who closes the sheet.
class ImportPlatformListSheet : public AbsListSheetWidget<ImportPlatform> {
public:
    ImportPlatformListSheet(
        QString title, std::function<void(const ImportPlatform &)> onSelect, QWidget *parent = nullptr);
    ~ImportPlatformListSheet() override;

    ServerUnreachableNotice *failureNotice() const { return _failed; }

protected:
    QCoro::Task<std::optional<QList<ImportPlatform>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<ImportPlatform>> local) override;
    QCoro::Task<std::optional<QList<ImportPlatform>>> loadFromAPI() override;
    // The empty hint, and in its place why the sources could not be asked for.
    QWidget *buildEmptyPlaceHolder() override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    std::function<void(const ImportPlatform &)> _onSelect;
    ImportPresenter *_presenter;
    QWidget *_emptyHint = nullptr;
    ServerUnreachableNotice *_failed = nullptr;
};
