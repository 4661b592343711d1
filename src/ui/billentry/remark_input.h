#pragma once

#include <QPlainTextEdit>

// The remark of the entry page: no frame, at most 500 characters, 1 to 12
// lines high, growing with its text. Enter saves the bill (the page hears
// `submitted`), Shift+Enter starts a new line, Esc closes the page.
class RemarkInput : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 12;

    explicit RemarkInput(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    // The lines the text takes at the current width (wrapped lines count).
    int lineCount() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void remarkChanged(const QString &text);
    void submitted();
    void escaped();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void onContentsChanged();
    int heightForLines(int lines) const;
    bool _clipping = false;
};
