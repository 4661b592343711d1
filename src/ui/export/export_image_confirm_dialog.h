#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

// Before an export with images: embed them (true), write their links
// (false), or stop (none, also when dismissed).
class ExportImageConfirmDialog : public QWidget {
    Q_OBJECT
public:
    using Answer = std::shared_ptr<std::optional<bool>>;
    ExportImageConfirmDialog(int imageCount, bool many, Answer answer, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<bool>> show(QWidget *context, int imageCount, bool many);
    using QWidget::show;

private:
    void answer(std::optional<bool> value);
    Answer _answer;
};
