#include "ui/utils/date_picker_sheet_v2.h"

#include "common/time/clock.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/select.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"

#include "ui/widget/datepicker/compat_pickers.h"

#include <memory>

namespace {
DatePickerFactory &factory()
{
    static DatePickerFactory f;
    return f;
}

QWidget *defaultPicker(const QDateTime &initial, std::function<void(const QDateTime &)> onChanged)
{
    auto *picker = new CompatDatePicker(initial, std::move(onChanged));
    picker->setObjectName(QStringLiteral("date_picker_wheels"));
    return picker;
}
} // namespace

void setDatePickerFactory(DatePickerFactory f)
{
    factory() = std::move(f);
}

QCoro::Task<> showCupertinoDatePickerV2(
    QWidget *context, std::optional<QDateTime> initial, std::function<void(const QDateTime &)> onSelected)
{
    auto selected = std::make_shared<QDateTime>(
        initial.value_or(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs())));
    auto sheetRef = std::make_shared<QPointer<QWidget>>();
    auto builder = [selected, sheetRef, onSelected]() -> QWidget * {
        auto onChanged = [selected](const QDateTime &d) { *selected = d; };
        QWidget *picker = factory() ? factory()(*selected, onChanged) : defaultPicker(*selected, onChanged);
        picker->setFixedHeight(216);
        DVBtnV2::WhiteOptions cancelOptions;
        cancelOptions.semanticsIdentifier = QStringLiteral("date_picker_cancel");
        DVBtnV2::WhiteOptions confirmOptions;
        confirmOptions.isPrime = true;
        confirmOptions.semanticsIdentifier = QStringLiteral("date_picker_confirm");
        auto *cancel = DVBtnV2::secondaryWhite(
            S::common_cancel(),
            [sheetRef] {
                if (*sheetRef)
                    closeRouteOf(*sheetRef);
            },
            cancelOptions);
        auto *confirm = DVBtnV2::secondaryWhite(
            S::common_confirm(),
            [sheetRef, selected, onSelected] {
                const QDateTime chosen = *selected;
                if (*sheetRef)
                    closeRouteOf(*sheetRef);
                if (onSelected)
                    onSelected(chosen);
            },
            confirmOptions);
        DVBottomSheetV2::Options o;
        o.title = S::select_date();
        o.headerActions = { cancel, confirm };
        o.child = picker;
        o.heightFactor = 0.9;
        o.fixedHeight = false;
        auto *sheet = new DVBottomSheetV2(std::move(o));
        *sheetRef = sheet;
        return sheet;
    };
    co_await showSheetV2(context, builder);
}
