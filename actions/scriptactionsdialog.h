#pragma once
// The script actions dialog: the catalogue of ready-made page scripts, the
// code of the chosen one in three boxes to copy from, and a link to its
// sample page.

#include "platform/shellopen.h"
#include "ui/lazyform.h"

#include <QString>

#include <memory>

class QPlainTextEdit;

namespace Ui {
class ScriptActionsDialog;
}

class ScriptActionsDialog : public LazyForm {
    Q_OBJECT
public:
    // dataDir: where the action files and samples are, for the dialog's
    // whole life, even if the process's current directory moves later.
    // open: hands the sample pages to the desktop.
    ScriptActionsDialog(const QString &dataDir, shellopen::Opener open);
    ~ScriptActionsDialog() override;

public Q_SLOTS:
    // The chosen entry's description and code, fresh from its files.
    void showChosenAction();
    // The sample page of the entry last loaded whole, in the browser.
    void openSamplePage();

protected:
    void buildControls() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpList();
    void loadActionFile(QPlainTextEdit *box, const QString &name);
    static void selectWholeText(QPlainTextEdit *box);

    std::unique_ptr<Ui::ScriptActionsDialog> ui;
    // The last entry whose files all loaded, -1 before the first.
    int m_recordedEntry = -1;
    QString m_dataDir;
    shellopen::Opener m_open;
    // The list's current row when the mouse button went down on the list.
    int m_rowBeforePress = -1;
};
