// The main window's making, its status panels, the pane's settings, the
// Edit commands and the other windows. The document commands (New, Open,
// Save, Save As) are in mainwindowfile.cpp, which control runs which
// command in mainwindowcommands.cpp, the menus in mainwindowmenus.cpp.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "actions/scriptactionsdialog.h"
#include "app/aboutbox.h"
#include "app/pagedocument.h"
#include "app/pageopening.h"
#include "colouring/pagecolouring.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"
#include "editor/previewcopy.h"
#include "editor/paneaccessible.h"
#include "find/findbar.h"
#include "find/gotoline.h"
#include "livepreview/livepreview.h"
#include "pagecheck/checklist.h"
#include "pagecheck/checkrun.h"
#include "metadata/metadatadialog.h"
#include "platform/datapaths.h"
#include "platform/inifile.h"
#include "platform/usersettings.h"
#include "recovery/recovery.h"
#include "snippets/snippetstore.h"
#include "stylesheet/stylesheetdialog.h"
#include "tags/closingtags.h"
#include "tags/matchingpairs.h"
#include "ui/errorbox.h"
#include "ui/flowlayout.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/pictures.h"
#include "ui/windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace {

// The messages the window shows in the first status panel, which is made
// wide enough for the longest of them: the find bar's. Longer ones (the
// message about a declaration that names another encoding) are cut at the
// panel's end and shown whole in its tooltip.
const QStringList kPanelMessages = FindBar::messages();

// What the fourth panel may say of the page's file.
QStringList formatTexts()
{
    QStringList texts;
    for (int i = 0; i < textcodec::kEncodingCount; ++i)
        for (const auto lineEnd : {textcodec::LineEnd::CrLf, textcodec::LineEnd::Lf, textcodec::LineEnd::Cr}) {
            textcodec::Detected d;
            d.format = {textcodec::Encoding(i), false, lineEnd};
            d.guessed = true;
            texts << textcodec::describeFormat(d);
        }
    return texts;
}

} // namespace

MainWindow::MainWindow(const QString &dataDir, shellopen::Opener open)
    : ui(std::make_unique<Ui::MainWindow>()), m_dataDir(dataDir), m_open(std::move(open))
{
    // Before the pane is made: a screen reader reads it as the user has it.
    paneaccessible::install();
    ui->setupUi(this);
    // The design names each picture by its number (see ui/pictures.h).
    pictures::apply(this);
    RichEdit1 = ui->RichEdit1;
    ToolBar1 = ui->ToolBar1;
    m_options = std::make_unique<IniFile>(datapaths::optionsFile(m_dataDir));
    m_page = std::make_unique<PageDocument>(*RichEdit1, *m_options);
    m_lines = new DisplayLines(RichEdit1);
    // Colours by the kind of the file on show; a child of the pane.
    new PageColouring(RichEdit1, [this] { return m_page->fileName(); });
    // "</" typed closes the innermost open element; the caret's tag or
    // bracket shows its partner. Children of the pane.
    m_closingTags = new ClosingTags(RichEdit1, [this] { return m_page->fileName(); });
    new MatchingPairs(RichEdit1, [this] { return m_page->fileName(); });
    // Idle until the first Ctrl+F5.
    m_livePreview = new LivePreview(
        RichEdit1, [this] { return LivePreview::Page{m_page->fileName(), m_page->format(), m_dataDir}; }, m_open, this);
    setUpToolBar();
    setUpStatusBar();
    setUpPane();
    setUpRecovery();
    setUpFindBar();
    setUpCheckList();
    // Once every feature has made the actions they list.
    indexNames();
    setUpMenus();
    connectCommands();

    // The client area below the menu is 674 x 435; the window opens in the
    // middle of the desktop.
    resize(674, 435 + menuBar()->sizeHint().height());
    windows::centreOnDesktop(this);

    // The design-time text is nobody's edit: the New of start-up replaces
    // it without asking.
    RichEdit1->document()->setModified(false);
    newPage();
    restoreToolbarGroups();

    m_snippetStore = std::make_unique<SnippetStore>(RichEdit1);
    m_metadataDialog = std::make_unique<MetadataDialog>(m_dataDir);
    m_styleSheetDialog = std::make_unique<StyleSheetDialog>(m_open);
    m_scriptActionsDialog = std::make_unique<ScriptActionsDialog>(m_dataDir, m_open);
    m_aboutBox = std::make_unique<AboutBox>();
    // Children made or renamed from now on are found by a search.
    m_setUpNames.clear();
}

void MainWindow::indexNames()
{
    // A name two children share is left out: a search then finds the one
    // findChild finds.
    QSet<QString> shared;
    for (QObject *child : findChildren<QObject *>()) {
        const QString name = child->objectName();
        if (name.isEmpty() || shared.contains(name))
            continue;
        if (m_setUpNames.contains(name)) {
            m_setUpNames.remove(name);
            shared.insert(name);
        } else {
            m_setUpNames.insert(name, child);
        }
    }
}

MainWindow::~MainWindow()
{
    // The focus leaves its last control as the window goes, after the
    // members the Edit commands read are gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void MainWindow::setUpToolBar()
{
    auto *flow = new FlowLayout(ToolBar1);
    for (QWidget *control : ToolBar1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        flow->addWidget(control);
    // With every group hidden the toolbar stays as an empty strip.
    ToolBar1->setMinimumHeight(4);
}

void MainWindow::setUpStatusBar()
{
    // The design's widths at least, and as wide as the longest text each
    // panel shows needs in the font in use: the first one the hints of the
    // buttons and menu items and the window's messages, the second the
    // modified mark, the third the widest caret position, the fourth the
    // page file's encoding and line ends.
    QStringList firstPanel = kPanelMessages;
    for (const QAction *action : findChildren<QAction *>())
        firstPanel << action->statusTip();
    for (const QWidget *control : ToolBar1->findChildren<QWidget *>())
        firstPanel << control->statusTip();
    const QStringList longest[4] = {firstPanel, {QStringLiteral("Изменен")}, {QStringLiteral("~9999999 : 9999")},
                                    formatTexts()};
    const int designWidths[4] = {200, 50, 60, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(ui->StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // A label's size hint lays its text out, and measuring every hint of
        // the window that way took a tenth of startup's figure; shaping each
        // one for its advance still most of that. Only the texts near the
        // longest in characters are looked at (one two thirds as long would
        // need letters half as wide again on average to be wider), ranked
        // by the sum of their letters' advances, and the widest three of
        // them laid out.
        QStringList texts = longest[i];
        std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        const QFontMetrics metrics(m_panels[i]->font());
        QHash<QChar, int> advances;
        const auto advanceOf = [&](const QString &text) {
            int sum = 0;
            for (const QChar c : text) {
                auto known = advances.constFind(c);
                if (known == advances.cend())
                    known = advances.insert(c, metrics.horizontalAdvance(c));
                sum += *known;
            }
            return sum;
        };
        QList<std::pair<int, QString>> byAdvance;
        for (const QString &text : texts) {
            if (text.size() * 3 < texts.first().size() * 2)
                break;
            byAdvance.append({advanceOf(text), text});
        }
        std::sort(byAdvance.begin(), byAdvance.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        int width = designWidths[i];
        for (qsizetype k = 0; k < std::min<qsizetype>(byAdvance.size(), 3); ++k) {
            m_panels[i]->setText(byAdvance[k].second);
            width = std::max(width, m_panels[i]->sizeHint().width());
        }
        m_panels[i]->clear();
        // A fixed size and an opaque background: a new text then repaints
        // the panel alone instead of laying out the whole bar again.
        m_panels[i]->setFixedSize(width, m_panels[i]->sizeHint().height());
        m_panels[i]->setAutoFillBackground(true);
        ui->StatusBar->addWidget(m_panels[i]);
    }
}

void MainWindow::setUpPane()
{
    // Courier New where it is installed, else its metric twin, never a
    // proportional font.
    QFont font = RichEdit1->font();
    font.setFamilies(fonts::installedFirst({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                            QStringLiteral("DejaVu Sans Mono")}));
    font.setStyleHint(QFont::TypeWriter);
    // Page source needs no ligatures or kerning; skipping them halves the
    // cost of laying out long lines (scripts that need shaping still get it).
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSize(10);
    RichEdit1->setFont(font);
    // Colours of the pane's own, whatever the desktop's scheme: navy text is
    // chosen for a white page, and a dark scheme's base would swallow it.
    // The inactive group too, so a selection stays visible while another
    // control has the focus.
    QPalette palette = RichEdit1->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        palette.setColor(group, QPalette::Text, QColor(0x00, 0x00, 0x80));
        palette.setColor(group, QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
        palette.setColor(group, QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    }
    RichEdit1->setPalette(palette);
    // The line numbers are the user's own switch, on until turned off.
    const QString numbersKey = QStringLiteral("view/lineNumbers");
    ui->showLineNumbers->setChecked(usersettings::flag(numbersKey, true));
    RichEdit1->setLineNumbersShown(ui->showLineNumbers->isChecked());
    connect(ui->showLineNumbers, &QAction::toggled, this, [this, numbersKey](bool on) {
        RichEdit1->setLineNumbersShown(on);
        usersettings::setFlag(numbersKey, on);
    });
    // So are the closing tags.
    const QString closeTagsKey = QStringLiteral("edit/closeTags");
    ui->closeTags->setChecked(usersettings::flag(closeTagsKey, true));
    m_closingTags->setEnabled(ui->closeTags->isChecked());
    connect(ui->closeTags, &QAction::toggled, this, [this, closeTagsKey](bool on) {
        m_closingTags->setEnabled(on);
        usersettings::setFlag(closeTagsKey, on);
    });
    RichEdit1->setFocus();
    setFocusProxy(RichEdit1);

    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &MainWindow::markModified);
    connect(RichEdit1, &EditorPane::keyDown, this, &MainWindow::updateCaretPanel);
    connect(RichEdit1, &EditorPane::mouseDown, this, &MainWindow::updateCaretPanel);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at));
    });

    connect(RichEdit1, &QPlainTextEdit::copyAvailable, this, &MainWindow::updateEditActions);
    connect(RichEdit1, &QPlainTextEdit::undoAvailable, this, &MainWindow::updateEditActions);
    connect(RichEdit1, &QPlainTextEdit::redoAvailable, this, &MainWindow::updateEditActions);
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &MainWindow::updateEditActions);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::updateEditActions);
    updateEditActions();
}

void MainWindow::setUpRecovery()
{
    // The journal keeps the page's encoding by the name the status bar shows.
    m_recovery = new Recovery(
        RichEdit1,
        {.page = [this] { return m_page->journalPage(); },
         .mayReplacePage = [this] { return confirmDiscard(); },
         .restored = [this](const Journal::Page &page) {
             m_page->restore(page);
             saveDialog()->setProperty("lastChosen", page.fileName);
         }},
        ui->centralwidget);
    ui->centralLayout->insertWidget(0, m_recovery);
    connect(m_recovery, &Recovery::pageRestored, this, &MainWindow::updateCaretPanel);
    connect(m_recovery->journal(), &Journal::failed, this, [this](const QString &text) { setPanelText(0, text); });
    connect(m_recovery->journal(), &Journal::resumed, this, [this](const QString &text) {
        if (panelText(0) == text)
            setPanelText(0, QString());
    });
}

void MainWindow::offerRecovery()
{
    m_recovery->offerAbandoned();
}

QString MainWindow::panelText(int index) const
{
    return m_panelTexts[index];
}

void MainWindow::setPanelText(int index, const QString &text)
{
    // A text longer than the panel is cut there; its tooltip and the name a
    // screen reader reads have it whole.
    QLabel *panel = m_panels[index];
    // Each edit says "Изменен" again, and cutting a text to its panel
    // lays it out: a text already on show is left as it is.
    if (m_panelTexts[index] == text)
        return;
    m_panelTexts[index] = text;
    const int room = panel->contentsRect().width() - 2 * panel->margin() - panel->indent() - 2;
    const QString shown = panel->fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0));
    panel->setText(shown);
    panel->setToolTip(shown == text ? QString() : text);
    panel->setAccessibleName(text);
}

bool MainWindow::event(QEvent *event)
{
    // The hint of the button or menu item under the pointer goes to the
    // first panel, not over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        setPanelText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ---------------------------------------------------------------- start and close

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The page on its way goes; the one on show is asked about as ever.
    if (m_opening)
        m_opening->cancel();
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    saveToolbarGroups();
    event->accept();
    // Closing the main window ends the program, whatever else is shown.
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- window

void MainWindow::markModified()
{
    setPanelText(1, QStringLiteral("Изменен"));
}

void MainWindow::updateCaretPanel()
{
    const QPoint at = m_lines->lineAndColumn(RichEdit1->textCursor().selectionEnd());
    // Far ahead of the idle count, just after a big page was opened, the
    // line is estimated and marked so.
    const QString mark = m_lines->estimated() ? QStringLiteral("~") : QString();
    setPanelText(2, QStringLiteral("%1%2 : %3").arg(mark).arg(at.y()).arg(at.x()));
}

void MainWindow::updateEditActions()
{
    // A field of the find bar with the focus is what the commands act on.
    const QLineEdit *field = m_findBar ? m_findBar->focusedField() : nullptr;
    const bool selected = field ? field->hasSelectedText() : RichEdit1->textCursor().hasSelection();
    ui->EditCut1->setEnabled(selected);
    ui->EditCopy1->setEnabled(selected);
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ui->EditPaste1->setEnabled(clip && clip->hasText());
    ui->EditSelectAll1->setEnabled(field ? !field->text().isEmpty() : !RichEdit1->document()->isEmpty());
    ui->EditUndo1->setEnabled(field ? field->isUndoAvailable() : RichEdit1->document()->isUndoAvailable());
    ui->EditRedo->setEnabled(field ? field->isRedoAvailable() : RichEdit1->document()->isRedoAvailable());
}

void MainWindow::setUpFindBar()
{
    // Under the pane, which gives up the height while the bar shows.
    m_findBar = new FindBar(RichEdit1, ui->centralwidget);
    ui->centralLayout->addWidget(m_findBar);
    addActions(m_findBar->windowActions());
    connect(m_findBar, &FindBar::message, this, [this](const QString &text) { setPanelText(0, text); });
    connect(m_findBar, &FindBar::fieldStateChanged, this, &MainWindow::updateEditActions);
    // The caret panel follows a key or a click of the user's, and the caret
    // a command has placed: a find, a replacement, Go to line, a restore.
    connect(m_findBar, &FindBar::caretMoved, this, &MainWindow::updateCaretPanel);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateEditActions);
}

void MainWindow::setUpCheckList()
{
    // Under the pane and the find bar, like it hidden until used.
    m_checkList = new CheckList(RichEdit1, CheckRun::installedHelper(), ui->centralwidget);
    ui->centralLayout->addWidget(m_checkList);
    addActions(m_checkList->windowActions());
}

void MainWindow::checkPage()
{
    m_checkList->check();
}

void MainWindow::quit() { close(); }

// Each on the focused text control: the pane, or a field of the find bar.
void MainWindow::undo() { if (QLineEdit *f = m_findBar->focusedField()) f->undo(); else RichEdit1->undo(); }
void MainWindow::cut() { if (QLineEdit *f = m_findBar->focusedField()) f->cut(); else RichEdit1->cutSelection(); }
void MainWindow::copy() { if (QLineEdit *f = m_findBar->focusedField()) f->copy(); else RichEdit1->copy(); }
void MainWindow::paste() { if (QLineEdit *f = m_findBar->focusedField()) f->paste(); else RichEdit1->paste(); }
void MainWindow::selectAll() { if (QLineEdit *f = m_findBar->focusedField()) f->selectAll(); else RichEdit1->selectAll(); }
void MainWindow::redo() { if (QLineEdit *f = m_findBar->focusedField()) f->redo(); else RichEdit1->redo(); }

void MainWindow::goToLine()
{
    GoToLine::run(RichEdit1, modal::exec);
    updateCaretPanel();
}

void MainWindow::showHelp()
{
    guarded([&] { m_open(datapaths::helpPage(m_dataDir)); });
}

void MainWindow::showMetadataDialog() { windows::bringToFront(m_metadataDialog.get()); }
void MainWindow::showStyleSheetDialog() { windows::bringToFront(m_styleSheetDialog.get()); }
void MainWindow::showScriptActionsDialog() { windows::bringToFront(m_scriptActionsDialog.get()); }
void MainWindow::showAboutBox() { windows::bringToFront(m_aboutBox.get()); }

void MainWindow::setWriteFaults(WriteFaults *faults)
{
    m_page->setWriteFaults(faults);
    m_options->setWriteFaults(faults);
    m_metadataDialog->setWriteFaults(faults);
    m_styleSheetDialog->setWriteFaults(faults);
}

void MainWindow::preview()
{
    guarded([&] {
        const QString path = datapaths::previewFile(m_dataDir);
        previewcopy::write(path, *RichEdit1->document(), m_page->fileName(), m_page->format());
        m_open(path);
    });
}

void MainWindow::showLivePreview()
{
    guarded([&] { m_livePreview->show(); });
}
