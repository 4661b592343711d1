/*
 * Shows the upload steps it was given as a list sheet that has no other source of data. The
 * loading overrides answer from the list held since construction, ask for no refresh and offer
 * nothing from the server. Steps added to the upload later therefore do not appear in an open
 * sheet.
 */
#include "ui/widget/image/file_upload_log_sheet.h"

#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/sheet_title_widget.h"
#include "utils/date_utils.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
TextStyle stepStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.size = 10;
    s.color = themeColor(ColorRole::MainText);
    return s;
}

AbsListSheetOptions sheetOptions()
{
    AbsListSheetOptions o;
    o.title = QString();
    o.semanticsIdentifier = QStringLiteral("file_upload_log_sheet");
    return o;
}
} // namespace

// The base class is initialised first and gets the list by name; only then is it moved into
// _steps. Moving it in the base call would leave _steps empty.
FileUploadLogSheet::FileUploadLogSheet(QList<UploadLogStep> steps, QWidget *parent)
    : AbsListSheetWidget<UploadLogStep>(sheetOptions(), steps, parent)
    , _steps(std::move(steps))
{
}

QString FileUploadLogSheet::stepLine(const UploadLogStep &step)
{
    // Whole seconds are passed on, the milliseconds being cut off: 1999 becomes 1.
    return time2DateTime(step.timeMs / 1000) + QLatin1Char(' ') + step.text;
}

QCoro::Task<> FileUploadLogSheet::show(QWidget *from, QList<UploadLogStep> steps)
{
    SheetOptions o;
    o.isFullHeight = true;
    o.routeName = QStringLiteral("file_upload_log");
    co_await showSheet(from, new FileUploadLogSheet(std::move(steps)), o);
}

QWidget *FileUploadLogSheet::buildTitle(const QString &, std::optional<QString>)
{
    return new SheetTitleWidget(S::file_upload_log_title());
}

QCoro::Task<std::optional<QList<UploadLogStep>>> FileUploadLogSheet::loadFromDB()
{
    co_return _steps;
}

QCoro::Task<bool> FileUploadLogSheet::needRefresh(std::optional<QList<UploadLogStep>>)
{
    co_return false;
}

QCoro::Task<std::optional<QList<UploadLogStep>>> FileUploadLogSheet::loadFromAPI()
{
    co_return std::nullopt;
}

int FileUploadLogSheet::itemHeight(int, int) const
{
    // A font height of 13.2 gives 14 + 2 = 16. The extra 2 px are the one above and one below that
    // paintItem takes off again.
    return int(std::ceil(QFontMetricsF(stepStyle().font()).height())) + 2;
}

void FileUploadLogSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const TextStyle s = stepStyle();
    p.setFont(s.font());
    p.setPen(s.color);
    const QRect line = rect.adjusted(4, 1, -4, -1);
    // value() answers a default step for an index out of range instead of asserting.
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(stepLine(items().value(index)), Qt::ElideRight, line.width()));
}

QString FileUploadLogSheet::itemLabel(int index) const
{
    // The whole line, also where paintItem has to elide it.
    return stepLine(items().value(index));
}
