/*
 * Puts one centred rich-text paragraph into a bottom sheet. The label is built first and handed
 * over through the base class options, then found again by object name once the base is
 * constructed.
 */
#include "ui/widget/tipssheet/simple_tips_sheet.h"

#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *makeParagraph(const QString &text)
{
    auto *label = new QLabel();
    label->setObjectName(QStringLiteral("simple_tips_text"));
    label->setTextFormat(Qt::RichText);
    label->setText(SimpleTipsSheet::paragraphHtml(text));
    // Assistive tools get the plain text, not the markup set above.
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(currentTheme().font(TextRole::BodyMedium));
    label->setContentsMargins(16, 32, 16, 32);
    bindThemePalette(label, { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) } });
    return label;
}
} // namespace

QString SimpleTipsSheet::paragraphHtml(const QString &text)
{
    // Escaping must come before the line breaks are inserted, or the <br> tags would be escaped
    // too. "a<b" and a newline become "a&lt;b<br>".
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div align=\"center\" style=\"line-height:160%;\">") + body
        + QStringLiteral("</div>");
}

DVBottomSheetV2::Options SimpleTipsSheet::sheetOptions(QString title, QWidget *child)
{
    Options o;
    o.title = std::move(title);
    o.child = child;
    return o;
}

SimpleTipsSheet::SimpleTipsSheet(QString title, QString text, QWidget *parent)
    : DVBottomSheetV2(sheetOptions(std::move(title), makeParagraph(text)), parent)
{
    setObjectName(QStringLiteral("simple_tips_sheet"));
    // The name must match the one set in makeParagraph(), or paragraph() returns null.
    _paragraph = findChild<QLabel *>(QStringLiteral("simple_tips_text"));
}
