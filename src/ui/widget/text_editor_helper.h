#pragma once

class QLineEdit;

class TextEditorHelper {
public:
    // Each time the field gains focus its caret goes to the end of the text,
    // with nothing selected. The watcher lives as long as the field.
    static void resetSelectOnFocus(QLineEdit *field);
};
