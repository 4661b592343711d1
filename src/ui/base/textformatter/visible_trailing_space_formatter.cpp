/*
 * Rewrites each edit so that spaces ending a line become no-break spaces, working out the whole
 * text afresh every time. `formatEditUpdate` hands the text to `apply`, which first undoes earlier
 * replacements with `normalize`.
 */
#include "ui/base/textformatter/visible_trailing_space_formatter.h"

namespace {
constexpr QChar kNoBreakSpace(0x00A0);
constexpr QChar kSpace(0x0020);
} // namespace

TextEditValue VisibleTrailingSpaceFormatter::formatEditUpdate(
    const TextEditValue &, const TextEditValue &newValue) const
{
    const QString text = apply(newValue.text);
    if (text == newValue.text)
        return newValue;
    TextEditValue changed = newValue;
    changed.text = text;
    return changed;
}

QString VisibleTrailingSpaceFormatter::apply(const QString &text)
{
    if (text.isEmpty() || (!text.contains(kSpace) && !text.contains(kNoBreakSpace)))
        return text;
    // A space that ended the line before may now have text after it, so all go back to ordinary
    // spaces before the runs are judged again.
    QString out = normalize(text);
    const qsizetype n = out.size();
    qsizetype i = 0;
    while (i < n) {
        if (out[i] != kSpace) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && out[end] == kSpace)
            ++end;
        // In "a  \nb " the run at 1 to 2 stops at the line feed and the one at 5 at the end of the
        // text, so both are replaced; in "a b" the run stops at a letter and stays.
        const bool endsLine = end == n || out[end] == QChar('\n') || out[end] == QChar('\r');
        if (endsLine)
            for (qsizetype k = i; k < end; ++k)
                out[k] = kNoBreakSpace;
        i = end;
    }
    return out;
}

// Every no-break space is turned into an ordinary one, including those the user pasted, not just
// those `apply` made.
QString VisibleTrailingSpaceFormatter::normalize(const QString &text)
{
    QString out = text;
    out.replace(kNoBreakSpace, kSpace);
    return out;
}
