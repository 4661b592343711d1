#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The open-file dialog of the import page: one csv, xlsx or xls file.
// Replaceable so tests answer in place of the dialog.
class ImportFileDialog {
public:
    // The chosen path, or none when cancelled. Throws std::runtime_error when the dialog fails.
    using Open = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent)>;

    static QCoro::Task<std::optional<QString>> open(QWidget *parent);
    static QStringList extensions();
    // An empty function restores the platform's dialog.
    static void setOpen(Open f);
};
