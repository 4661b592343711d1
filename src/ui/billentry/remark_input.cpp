#include "ui/billentry/remark_input.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

RemarkInput::RemarkInput(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    connect(document(), &QTextDocument::contentsChanged, this, &RemarkInput::onContentsChanged);
    setFixedHeight(heightForLines(kMinLines));
}

void RemarkInput::setText(const QString &text)
{
    if (text == toPlainText())
        return;
    setPlainText(text.left(kMaxLength));
    moveCursor(QTextCursor::End);
}

int RemarkInput::lineCount() const
{
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        // Lays the block out at the current width first.
        document()->documentLayout()->blockBoundingRect(b);
        const QTextLayout *layout = b.layout();
        lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return qMax(lines, 1);
}

int RemarkInput::heightForLines(int lines) const
{
    const int n = qBound(kMinLines, lines, kMaxLines);
    const QMargins m = contentsMargins();
    return n * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + m.top() + m.bottom() + 4;
}

QSize RemarkInput::sizeHint() const
{
    return { QPlainTextEdit::sizeHint().width(), heightForLines(lineCount()) };
}

void RemarkInput::onContentsChanged()
{
    if (_clipping)
        return;
    const QString text = toPlainText();
    if (text.size() > kMaxLength) {
        // Pasted or typed past the limit: keep the first characters.
        _clipping = true;
        const QString cut = text.left(kMaxLength);
        setPlainText(cut);
        moveCursor(QTextCursor::End);
        _clipping = false;
        emit remarkChanged(cut);
    } else {
        emit remarkChanged(text);
    }
    const int h = heightForLines(lineCount());
    if (h != height())
        setFixedHeight(h);
    // Below twelve lines everything shows.
    if (lineCount() <= kMaxLines)
        verticalScrollBar()->setValue(0);
}

void RemarkInput::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const int h = heightForLines(lineCount());
    if (h != height())
        setFixedHeight(h);
}

void RemarkInput::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && (e->modifiers() & Qt::ShiftModifier)) {
        if (toPlainText().size() < kMaxLength)
            insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (enter) {
        if (!e->isAutoRepeat())
            emit submitted();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        emit escaped();
        return;
    }
    if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && toPlainText().size() >= kMaxLength && textCursor().selectedText().isEmpty()
        && e->text().at(0).isPrint()) {
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}
