#pragma once
// The main window: the editing pane, the toolbar of two rows, the menus and
// the status bar, and every command of the window. The snippet commands'
// bodies live beside the snippet store (snippets/snippetcommands.cpp).

#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class IniFile;
class QLabel;
class QMenu;
class QToolButton;
class EditorPane;
class DisplayLines;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    EditorPane *RichEdit1 = nullptr;
    QWidget *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // The two file dialogs, made on first use (they are slow to build and
    // most runs need neither at start).
    QFileDialog *OpenDialog();
    QFileDialog *SaveDialog();

    // The texts of the four status bar panels (index 0 to 3).
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

    const QString &currentFileName() const { return m_fileName; }
    const QString &dataDirectory() const { return m_dataDir; }
    IniFile &options() { return *m_options; }

    // The named child (action, menu, button) for code that works by name.
    template <class T> T *control(const QString &name) const { return findChild<T *>(name); }

public Q_SLOTS:
    // Window
    void FormCreate();
    void RichEdit1Change();
    void RichEdit1KeyDown();
    void RichEdit1MouseDown();
    void N5Click();
    void N64Click();
    void N19Click();
    void CSS1Click();
    void N56Click();
    void N66Click();

    // Toolbar groups
    void N30Click();
    void N31Click();
    void N32Click();
    void N33Click();
    void N34Click();

    // Document commands
    void Action2Execute();
    void Action1Execute();
    void savepageExecute();
    void saveExecute();
    void Action4Execute();

    // Snippet commands
    void but1Execute();
    void but2Execute();
    void but3Execute();
    void but4Execute();
    void but5Execute();
    void but6Execute();
    void but7Execute();
    void but8Execute();
    void but9Execute();
    void but10Execute();
    void but11Execute();
    void but12Execute();
    void but13Execute();
    void but14Execute();
    void but15Execute();
    void but16Execute();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();
    void ToolButton11Click();
    void ToolButton12Click();
    void ToolButton13Click();
    void ICQ2Click();
    void N62Click();
    void N63Click();
    void ICQ3Click();
    void N59Click();
    void N60Click();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    void setUpToolBar();
    void setUpMenus();
    void setUpStatusBar();
    void setUpPane();
    void connectCommands();
    void toggleGroup(const char *item, std::initializer_list<const char *> controls);
    void updateEditActions();
    bool confirmDiscard();
    bool saveAs();
    bool saveCurrent();
    void markSaved();
    void writeDocument(const QString &path);

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<IniFile> m_options;
    QFileDialog *m_openDialog = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    DisplayLines *m_lines = nullptr;   // a child of the pane
    QLabel *m_panels[4] = {};
    QString m_dataDir;
    QString m_fileName;
};

extern MainWindow *htmledit;
