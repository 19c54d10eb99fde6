#pragma once
// A read-only box of script code to copy from. What it copies is exactly
// the selected text of the file: Qt's plain-text copy would turn every
// no-break space into an ordinary one.

#include <QPlainTextEdit>

class CodeBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeBox(QWidget *parent = nullptr);

protected:
    QMimeData *createMimeDataFromSelection() const override;
};
