#pragma once
// The script actions dialog: the catalogue of ready-made page scripts, the
// code of the chosen one in three boxes to copy from, and a link to its
// sample page.

#include "ui/lazyform.h"

#include <QString>

#include <memory>

class QPlainTextEdit;

namespace Ui {
class ScriptActionsDialog;
class ScriptActionsDialogWindow;
}

class ScriptActionsDialog : public LazyForm {
    Q_OBJECT
public:
    explicit ScriptActionsDialog(QWidget *parent = nullptr);
    ~ScriptActionsDialog() override;

public Q_SLOTS:
    void FormCreate();
    void ListBox1Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();

protected:
    void buildControls() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpList();
    void loadActionFile(QPlainTextEdit *box, const QString &name);
    static void selectWholeText(QPlainTextEdit *box);

    std::unique_ptr<Ui::ScriptActionsDialogWindow> window;
    std::unique_ptr<Ui::ScriptActionsDialog> ui;
    // The last entry whose files all loaded, -1 before the first.
    int m_recordedEntry = -1;
    // Taken once at creation: the dialog keeps reading from there even if
    // the process's current directory moves later.
    QString m_dataDir;
    // The list's current row when the mouse button went down on the list.
    int m_rowBeforePress = -1;
};

extern ScriptActionsDialog *Form5;
