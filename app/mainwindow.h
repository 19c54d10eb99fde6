#pragma once
// The main window: the editing pane, the toolbar of two rows, the menus and
// the status bar, and every command of the window. It owns the program's
// other windows, which stay independent of it on the desktop (not its
// children: a child window would be kept above it and minimised with it).

#include "platform/encodings.h"
#include "platform/fileidentity.h"
#include "platform/shellopen.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class AboutBox;
class CheckList;
class ClosingTags;
class DisplayLines;
class EditorPane;
class FindBar;
class IniFile;
class LivePreview;
class QComboBox;
class MetadataDialog;
struct OpeningPolicy;
class PageDocument;
class PageOpening;
class QFileDialog;
class QLabel;
class QMenu;
class Recovery;
class ScriptActionsDialog;
class SnippetStore;
class StyleSheetDialog;
struct ToolbarGroup;
class WriteFaults;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // dataDir: where the program's own files are, as start-up found it.
    // open: hands the pages the windows show (Preview, Help, the
    // demonstrations, the live preview) to the desktop; shellopen::open in
    // the program.
    MainWindow(const QString &dataDir, shellopen::Opener open);
    ~MainWindow() override;

    EditorPane *RichEdit1 = nullptr;
    QWidget *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // The two file dialogs, made on first use (they are slow to build and
    // most runs need neither at start).
    QFileDialog *openDialog();
    QFileDialog *saveDialog();

    // The texts of the four status bar panels (index 0 to 3).
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

    const QString &currentFileName() const;
    // An Open has chosen its file and not yet put the page in.
    bool isOpening() const { return bool(m_opening); }
    // How the next Opens wait for their pages (tests change it).
    void setOpeningPolicy(const OpeningPolicy &policy);
    // Faults that the writes of the page, its options, the metadata and the
    // style sheet meet from now on (tests pass their own; see
    // platform/writefaults.h).
    void setWriteFaults(WriteFaults *faults);

    // Offers back, in bars above the pane, the text that runs which ended
    // without closing left in their journals; start-up calls it once the
    // window is shown.
    void offerRecovery();

    // The other windows.
    SnippetStore *snippetStore() const { return m_snippetStore.get(); }
    MetadataDialog *metadataDialog() const { return m_metadataDialog.get(); }
    StyleSheetDialog *styleSheetDialog() const { return m_styleSheetDialog.get(); }
    ScriptActionsDialog *scriptActionsDialog() const { return m_scriptActionsDialog.get(); }
    AboutBox *aboutBox() const { return m_aboutBox.get(); }
    LivePreview *livePreview() const { return m_livePreview; }
    CheckList *checkList() const { return m_checkList; }

    // The named child (action, menu, button) for code that works by name.
    template <class T> T *control(const QString &name) const
    {
        if (QObject *known = m_setUpNames.value(name); known && known->objectName() == name)
            return qobject_cast<T *>(known);
        return findChild<T *>(name);
    }

public Q_SLOTS:
    // File (New to Save As in mainwindowfile.cpp)
    void newPage();
    void openPage();
    // The page's file read again in the encoding (the unsaved changes asked
    // about first).
    void openInEncoding(textcodec::Encoding encoding);
    void save();
    void saveAs();
    void preview();
    void showLivePreview();
    void checkPage();
    void quit();

    // Edit
    void undo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void redo();

    // Search
    void goToLine();

    // The other windows and the help page
    void showHelp();
    void showMetadataDialog();
    void showStyleSheetDialog();
    void showScriptActionsDialog();
    void showAboutBox();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpToolBar();
    void setUpMenus();
    void fillMenu(QMenu *menu, std::initializer_list<const char *> items);
    void setUpStatusBar();
    void setUpPane();
    void setUpRecovery();
    void setUpFindBar();
    void setUpCheckList();
    void connectCommands();
    // The window's set-up looks up some two hundred controls by name, and a
    // search of the whole tree for each took a twentieth of the start.
    void indexNames();
    void toggleToolbarGroup(const ToolbarGroup &group);
    void restoreToolbarGroups();
    void saveToolbarGroups();
    void markModified();
    void updateCaretPanel();
    void updateEditActions();

    // The steps of the document commands (mainwindowfile.cpp).
    void openRecent(const QString &path);
    void openAfterAsking(const std::function<void()> &open);
    // encoding: the one the user chose, none to tell it from the bytes.
    void startOpening(const QString &path, std::optional<textcodec::Encoding> encoding = std::nullopt);
    bool confirmDiscard();
    bool saveUnderNewName();
    bool saveUnderCurrentName();
    void markSaved();
    void finishOpening(const QString &path, const std::optional<fileidentity::Identity> &identity);
    void showFormat();

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<IniFile> m_options;
    QFileDialog *m_openDialog = nullptr;   // children: they are modal to this window
    QFileDialog *m_saveDialog = nullptr;
    QComboBox *m_encodingBox = nullptr;   // the Save dialog's "Кодировка:"
    QComboBox *m_lineEndBox = nullptr;    // and its "Концы строк:"
    QMenu *m_encodingMenu = nullptr;      // "Открыть в кодировке"
    DisplayLines *m_lines = nullptr;   // a child of the pane
    ClosingTags *m_closingTags = nullptr;   // a child of the pane
    FindBar *m_findBar = nullptr;
    QLabel *m_panels[4] = {};
    QString m_panelTexts[4];   // whole, where a panel shows them cut
    QString m_dataDir;
    shellopen::Opener m_open;
    std::unique_ptr<PageDocument> m_page;   // the page's file
    Recovery *m_recovery = nullptr;
    std::unique_ptr<PageOpening> m_opening;   // an Open under way
    LivePreview *m_livePreview = nullptr;     // a child
    CheckList *m_checkList = nullptr;
    std::unique_ptr<OpeningPolicy> m_openingPolicy;
    // While the window is set up: each name that one child alone has (see
    // indexNames); empty after.
    QHash<QString, QObject *> m_setUpNames;

    std::unique_ptr<SnippetStore> m_snippetStore;
    std::unique_ptr<MetadataDialog> m_metadataDialog;
    std::unique_ptr<StyleSheetDialog> m_styleSheetDialog;
    std::unique_ptr<ScriptActionsDialog> m_scriptActionsDialog;
    std::unique_ptr<AboutBox> m_aboutBox;
};
