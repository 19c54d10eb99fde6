#pragma once
// "Перейти к строке": asks for a line of the page, counted as the file
// counts them (from 1, one per text line however it wraps in the pane).

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QSpinBox;

class GoToLine : public QDialog {
    Q_OBJECT
public:
    GoToLine(int lineCount, int current, QWidget *parent);
    int line() const;

    // Runs the dialog through exec (the program's seam for modal dialogs)
    // and puts the pane's caret at the start of the chosen line, scrolled
    // to the middle.
    static void run(QPlainTextEdit *pane, const std::function<int(QDialog &)> &exec);

private:
    QSpinBox *m_number;
};
