#pragma once

#include "bean/saving_plan.h"
#include "ui/base/dv_tappable.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QPainter;

// The mode of a plan as a short bold name on a faint rounded background.
class SavingPlanModeWidget : public QWidget {
    Q_OBJECT
public:
    explicit SavingPlanModeWidget(SavingsMode mode, QWidget *parent = nullptr);
    void setMode(SavingsMode mode);
    static QString text(SavingsMode mode);
    static QSizeF labelSize(SavingsMode mode);
    static void paint(QPainter &p, const QRectF &box, SavingsMode mode);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SavingsMode _mode;
};

// The saved share in the plan colour beside the rest in a faint grey, both
// in whole shares of the width.
class SavingPlanProgressWidget : public QWidget {
    Q_OBJECT
public:
    struct Shares {
        int filled = 0; // of 100
        bool gap = false; // between the segments
        int rest = 100;
        bool operator==(const Shares &) const = default;
    };
    static Shares shares(const SavingPlan &plan);
    static void paint(QPainter &p, const QRectF &box, const SavingPlan &plan);

    SavingPlanProgressWidget(SavingPlan plan, double height = 6, QWidget *parent = nullptr);
    void setPlan(SavingPlan plan);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SavingPlan _plan;
    double _height;
};

// A plan's card: icon, name with its mode, the period line, the share saved
// with what is left, the bar, and the saved amount beside the total.
class SavingPlanItemWidget : public DVTappable {
    Q_OBJECT
public:
    SavingPlanItemWidget(
        SavingPlan plan, std::function<void()> onTap = {}, bool inGrid = false, QWidget *parent = nullptr);

    void setPlan(SavingPlan plan);
    const SavingPlan &plan() const { return _plan; }

    // "37.50%" and "Left: ¥150.00" (or "Completed"); none while nothing is saved.
    static std::optional<std::pair<QString, QString>> progressRow(const SavingPlan &plan);
    // The date range and the remark after a blank; none when neither.
    static std::optional<QString> periodLine(const SavingPlan &plan);
    static QString savedText(const SavingPlan &plan);
    static QString totalText(const SavingPlan &plan);

    // Where the mode label and the progress bar sit in a card drawn into `r`.
    struct Parts {
        QRectF mode;
        QRectF bar;
    };
    static Parts partsOf(const QRectF &r, const SavingPlan &plan, bool inGrid);
    // The card's content in `r` (its background is the caller's), and the
    // height it takes at `width`. Without `withParts` the mode label and the
    // bar are left to widgets placed at `partsOf`.
    static void paintCard(
        QPainter &p, const QRectF &r, const SavingPlan &plan, bool inGrid, bool withParts = true);
    static double cardHeight(const SavingPlan &plan, double width, bool inGrid);
    static void paintBackground(QPainter &p, const QRectF &r);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeParts();

    SavingPlan _plan;
    bool _inGrid;
    SavingPlanModeWidget *_mode = nullptr;
    SavingPlanProgressWidget *_progress = nullptr;
};
