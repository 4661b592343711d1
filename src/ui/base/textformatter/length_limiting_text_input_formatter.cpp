/*
 * Limits an edit by counting code points rather than UTF-16 units, and pulls the selection back
 * inside the text when it cuts.
 */
#include "ui/base/textformatter/length_limiting_text_input_formatter.h"

#include <QStringView>

namespace {
// Characters, so a surrogate pair counts once and is never cut in half.
qsizetype characterCount(const QString &text)
{
    return QStringView(text).toUcs4().size();
}

QString firstCharacters(const QString &text, int count)
{
    const QList<uint> ucs4 = QStringView(text).toUcs4();
    return QString::fromUcs4(
        reinterpret_cast<const char32_t *>(ucs4.constData()), qMin<qsizetype>(count, ucs4.size()));
}
} // namespace

TextEditValue LengthLimitingTextInputFormatter::formatEditUpdate(
    const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    // A negative limit means no limit.
    if (_maxLength < 0 || characterCount(newValue.text) <= _maxLength)
        return newValue;
    if (characterCount(oldValue.text) >= _maxLength)
        return oldValue;
    const QString cut = firstCharacters(newValue.text, _maxLength);
    // Selection offsets are UTF-16 units, so the cut text's own size bounds them, not
    // `_maxLength`: two characters, one of them a surrogate pair, give an end of 3.
    const int end = int(cut.size());
    return { cut, qMin(newValue.selectionBase, end), qMin(newValue.selectionExtent, end) };
}
