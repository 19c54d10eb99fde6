#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "actions/scriptactionsdialog.h"
#include "app/aboutbox.h"
#include "editor/displaylines.h"
#include "ui/errorbox.h"
#include "ui/flowlayout.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "editor/pagefile.h"
#include "ui/pictures.h"
#include "editor/editorpane.h"
#include "metadata/metadatadialog.h"
#include "metadata/newpage.h"
#include "platform/datapaths.h"
#include "platform/inifile.h"
#include "platform/shellopen.h"
#include "stylesheet/stylesheetdialog.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>

#include <vector>

MainWindow *htmledit = nullptr;

namespace {

const QString kMain = QStringLiteral("main");

// The controls of each toolbar group, in toolbar order.
const std::initializer_list<const char *> kStandardGroup = {
    "ToolButton2", "ToolButton1", "ToolButton3", "ToolButton4", "ToolButton38", "ToolButton5",
    "ToolButton34", "ToolButton35", "ToolButton31", "ToolButton32", "ToolButton33"};
const std::initializer_list<const char *> kFormattingGroup = {
    "ToolButton6", "ToolButton7", "ToolButton8", "ToolButton9", "ToolButton10", "ToolButton11",
    "ToolButton12", "ToolButton13"};
const std::initializer_list<const char *> kBasicGroup = {
    "ToolButton14", "ToolButton15", "ToolButton16", "ToolButton17", "ToolButton18",
    "ToolButton19", "ToolButton20", "ToolButton21"};
const std::initializer_list<const char *> kFormsGroup = {
    "ToolButton22", "ToolButton23", "ToolButton24", "ToolButton36", "ToolButton25",
    "ToolButton26", "ToolButton37", "ToolButton27"};
const std::initializer_list<const char *> kNotesGroup = {
    "ToolButton28", "ToolButton29", "ToolButton30"};

// The View items and the keys of _opt.conf that keep their check marks.
struct GroupKey {
    const char *item;
    const char *key;
};
const GroupKey kGroupKeys[] = {
    {"N30", "30"}, {"N31", "31"}, {"N32", "32"}, {"N33", "33"}, {"N34", "34"}};

// A file dialog offers the name last chosen in it again.
int runFileDialog(QFileDialog &dialog)
{
    const QString last = dialog.property("lastChosen").toString();
    if (!last.isEmpty())
        dialog.selectFile(last);
    const int result = modal::exec(dialog);
    if (result == QDialog::Accepted)
        dialog.setProperty("lastChosen", dialog.selectedFiles().value(0));
    return result;
}

void showWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    // The design names each picture by its number (see ui/pictures.h).
    pictures::apply(this);
    RichEdit1 = ui->RichEdit1;
    ToolBar1 = ui->ToolBar1;
    m_lines = new DisplayLines(RichEdit1);
    setUpToolBar();
    setUpMenus();
    setUpStatusBar();
    setUpPane();
    connectCommands();

    // The client area below the menu is 674 x 435; the window opens in the
    // middle of the desktop.
    resize(674, 435 + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    // The design-time text is nobody's edit: the New of start-up replaces
    // it without asking.
    RichEdit1->document()->setModified(false);
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::setUpToolBar()
{
    auto *flow = new FlowLayout(ToolBar1);
    for (QWidget *control : ToolBar1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        flow->addWidget(control);
    // With every group hidden the toolbar stays as an empty strip.
    ToolBar1->setMinimumHeight(4);

    const std::pair<const char *, QAction *> bound[] = {
        {"ToolButton1", ui->Action2}, {"ToolButton3", ui->Action1}, {"ToolButton4", ui->save},
        {"ToolButton38", ui->savepage}, {"ToolButton5", ui->Action4},
        {"ToolButton35", ui->EditUndo1}, {"ToolButton31", ui->EditCut1},
        {"ToolButton32", ui->EditCopy1}, {"ToolButton33", ui->EditPaste1},
        {"ToolButton15", ui->but1}, {"ToolButton16", ui->but2}, {"ToolButton17", ui->but3},
        {"ToolButton18", ui->but4}, {"ToolButton19", ui->but5}, {"ToolButton20", ui->but6},
        {"ToolButton21", ui->but7}, {"ToolButton23", ui->but8}, {"ToolButton24", ui->but9},
        {"ToolButton36", ui->but10}, {"ToolButton25", ui->but11}, {"ToolButton26", ui->but12},
        {"ToolButton37", ui->but16}, {"ToolButton27", ui->but13}, {"ToolButton29", ui->but14},
        {"ToolButton30", ui->but15}};
    for (const auto &[name, action] : bound)
        control<QToolButton>(QLatin1String(name))->setDefaultAction(action);
}

void MainWindow::setUpMenus()
{
    // A menu item bound to an action runs it and follows its availability;
    // its caption and the shortcut it shows are its own. The main menu's
    // items show their action's picture (one shared icon, parsed once); the
    // context menu has none.
    auto link = [](QAction *item, QAction *action, bool picture) {
        connect(item, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
        item->setEnabled(action->isEnabled());
        if (picture)
            item->setIcon(action->icon());
    };
    const std::pair<QAction *, QAction *> menuLinks[] = {
        {ui->N2, ui->Action2}, {ui->N3, ui->Action1}, {ui->N57, ui->save},
        {ui->N17, ui->savepage}, {ui->N9, ui->EditUndo1}, {ui->N10, ui->EditCut1},
        {ui->N11, ui->EditCopy1}, {ui->N12, ui->EditPaste1}, {ui->N13, ui->EditSelectAll1},
        {ui->N36, ui->but1}, {ui->N37, ui->but2}, {ui->N38, ui->but3}, {ui->N39, ui->but4},
        {ui->N40, ui->but5}, {ui->N41, ui->but6}, {ui->N42, ui->but7}, {ui->N47, ui->but8},
        {ui->N48, ui->but9}, {ui->N49, ui->but10}, {ui->N50, ui->but11}, {ui->N51, ui->but12},
        {ui->multiline1, ui->but16}, {ui->N52, ui->but13}, {ui->Java1, ui->but14},
        {ui->N53, ui->but15}, {ui->N8, ui->Action4}};
    for (const auto &[item, action] : menuLinks)
        link(item, action, true);
    const std::pair<QAction *, QAction *> popupLinks[] = {
        {ui->N23, ui->EditUndo1}, {ui->N24, ui->EditCut1}, {ui->N21, ui->EditCopy1},
        {ui->N22, ui->EditPaste1}, {ui->N25, ui->EditSelectAll1}, {ui->N26, ui->Action4}};
    for (const auto &[item, action] : popupLinks)
        link(item, action, false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ui->N23, ui->N24, ui->N21, ui->N22, ui->N25});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ui->N26);

    // The separator lines keep names of their own, like every menu item.
    const std::pair<QMenu *, std::vector<const char *>> separators[] = {
        {ui->N1, {"N4"}}, {ui->N6, {"N14", "N15"}}, {ui->N18, {"N29"}},
        {ui->N35, {"N43", "N45"}}, {ui->N20, {"N58", "N61"}}, {ui->N55, {"N65"}},
        {PopupMenu1, {"N27"}}};
    for (const auto &[menu, names] : separators) {
        auto name = names.begin();
        for (QAction *a : menu->actions())
            if (a->isSeparator() && name != names.end())
                a->setObjectName(QLatin1String(*name++));
    }

    // Actions with shortcuts of their own answer them anywhere in the window.
    addActions({ui->EditCut1, ui->EditCopy1, ui->EditPaste1, ui->EditSelectAll1,
                ui->EditUndo1, ui->Action2, ui->Action1, ui->save, ui->savepage, ui->Action4});
}

void MainWindow::setUpStatusBar()
{
    const int widths[4] = {200, 50, 60, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(ui->StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // A fixed size and an opaque background: a new text then repaints
        // the panel alone instead of laying out the whole bar again.
        m_panels[i]->setFixedSize(widths[i], m_panels[i]->sizeHint().height());
        m_panels[i]->setAutoFillBackground(true);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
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
    QPalette palette = RichEdit1->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 0x80));
    RichEdit1->setPalette(palette);
    RichEdit1->setFocus();
    setFocusProxy(RichEdit1);

    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &MainWindow::RichEdit1Change);
    connect(RichEdit1, &EditorPane::keyDown, this, &MainWindow::RichEdit1KeyDown);
    connect(RichEdit1, &EditorPane::mouseDown, this, &MainWindow::RichEdit1MouseDown);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at));
    });

    connect(ui->EditCut1, &QAction::triggered, RichEdit1, &QPlainTextEdit::cut);
    connect(ui->EditCopy1, &QAction::triggered, RichEdit1, &QPlainTextEdit::copy);
    connect(ui->EditPaste1, &QAction::triggered, RichEdit1, &QPlainTextEdit::paste);
    connect(ui->EditSelectAll1, &QAction::triggered, RichEdit1, &QPlainTextEdit::selectAll);
    connect(ui->EditUndo1, &QAction::triggered, RichEdit1, &QPlainTextEdit::undo);
    connect(RichEdit1, &QPlainTextEdit::copyAvailable, this, &MainWindow::updateEditActions);
    connect(RichEdit1, &QPlainTextEdit::undoAvailable, this, &MainWindow::updateEditActions);
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &MainWindow::updateEditActions);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::updateEditActions);
    updateEditActions();
}

QFileDialog *MainWindow::OpenDialog()
{
    if (m_openDialog)
        return m_openDialog;
    m_openDialog = new QFileDialog(this, QStringLiteral("Открытие страницы..."));
    m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
    m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_openDialog->setFileMode(QFileDialog::ExistingFile);
    m_openDialog->setNameFilters({QStringLiteral("Html Document (*.html;*.htm;*.shtml)"),
                                  QStringLiteral("Text File (*.txt)"), QStringLiteral("Style Sheets (*.css)"),
                                  QStringLiteral("JavaScript Documents (*.js)"), QStringLiteral("Any File (*.*)")});
    return m_openDialog;
}

QFileDialog *MainWindow::SaveDialog()
{
    if (m_saveDialog)
        return m_saveDialog;
    m_saveDialog = new QFileDialog(this, QStringLiteral("Сохранение готовой страницы..."));
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    m_saveDialog->setDefaultSuffix(QStringLiteral("html"));
    m_saveDialog->setNameFilters({QStringLiteral("Html Document (*.html;*.htm;*.shtml)"),
                                  QStringLiteral("Text File (*.txt)"), QStringLiteral("JavaScripr (*.js)"),
                                  QStringLiteral("Style Sheets (*.css)"), QStringLiteral("Any File (*.*)")});
    return m_saveDialog;
}

void MainWindow::connectCommands()
{
    using Slot = void (MainWindow::*)();
    const std::pair<QAction *, Slot> actions[] = {
        {ui->N5, &MainWindow::N5Click}, {ui->N64, &MainWindow::N64Click},
        {ui->N19, &MainWindow::N19Click}, {ui->CSS1, &MainWindow::CSS1Click},
        {ui->N56, &MainWindow::N56Click}, {ui->N66, &MainWindow::N66Click},
        {ui->N30, &MainWindow::N30Click}, {ui->N31, &MainWindow::N31Click},
        {ui->N32, &MainWindow::N32Click}, {ui->N33, &MainWindow::N33Click},
        {ui->N34, &MainWindow::N34Click},
        {ui->Action2, &MainWindow::Action2Execute}, {ui->Action1, &MainWindow::Action1Execute},
        {ui->savepage, &MainWindow::savepageExecute}, {ui->save, &MainWindow::saveExecute},
        {ui->Action4, &MainWindow::Action4Execute},
        {ui->but1, &MainWindow::but1Execute}, {ui->but2, &MainWindow::but2Execute},
        {ui->but3, &MainWindow::but3Execute}, {ui->but4, &MainWindow::but4Execute},
        {ui->but5, &MainWindow::but5Execute}, {ui->but6, &MainWindow::but6Execute},
        {ui->but7, &MainWindow::but7Execute}, {ui->but8, &MainWindow::but8Execute},
        {ui->but9, &MainWindow::but9Execute}, {ui->but10, &MainWindow::but10Execute},
        {ui->but11, &MainWindow::but11Execute}, {ui->but12, &MainWindow::but12Execute},
        {ui->but13, &MainWindow::but13Execute}, {ui->but14, &MainWindow::but14Execute},
        {ui->but15, &MainWindow::but15Execute}, {ui->but16, &MainWindow::but16Execute},
        {ui->ICQ2, &MainWindow::ICQ2Click}, {ui->N62, &MainWindow::N62Click},
        {ui->N63, &MainWindow::N63Click}, {ui->ICQ3, &MainWindow::ICQ3Click},
        {ui->N59, &MainWindow::N59Click}, {ui->N60, &MainWindow::N60Click}};
    for (const auto &[action, slot] : actions)
        connect(action, &QAction::triggered, this, slot);

    const std::pair<QToolButton *, Slot> buttons[] = {
        {ui->ToolButton7, &MainWindow::ToolButton7Click}, {ui->ToolButton8, &MainWindow::ToolButton8Click},
        {ui->ToolButton9, &MainWindow::ToolButton9Click}, {ui->ToolButton10, &MainWindow::ToolButton10Click},
        {ui->ToolButton11, &MainWindow::ToolButton11Click}, {ui->ToolButton12, &MainWindow::ToolButton12Click},
        {ui->ToolButton13, &MainWindow::ToolButton13Click}};
    for (const auto &[button, slot] : buttons)
        connect(button, &QToolButton::clicked, this, slot);
}

QString MainWindow::panelText(int index) const
{
    return m_panels[index]->text();
}

void MainWindow::setPanelText(int index, const QString &text)
{
    m_panels[index]->setText(text);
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

// ---------------------------------------------------------------- start-up

void MainWindow::FormCreate()
{
    m_dataDir = datapaths::current();
    Action2Execute();
    m_options = std::make_unique<IniFile>(datapaths::optionsFile(m_dataDir));
    for (const GroupKey &group : kGroupKeys) {
        if (m_options->readInteger(kMain, QLatin1String(group.key), 1) == 0)
            control<QAction>(QLatin1String(group.item))->trigger();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Closing the main window ends the program, whatever else is shown.
    QCoreApplication::quit();
}

void MainWindow::FormClose()
{
    // A failed write is reported, and the window closes all the same: the
    // user asked to leave, and the toolbar layout is not worth keeping them.
    guarded([&] {
        for (const GroupKey &group : kGroupKeys)
            m_options->writeInteger(kMain, QLatin1String(group.key),
                                    control<QAction>(QLatin1String(group.item))->isChecked() ? 1 : 0);
        m_options->writeInteger(kMain, QStringLiteral("num"), 0);
    });
}

// ---------------------------------------------------------------- window

void MainWindow::RichEdit1Change()
{
    setPanelText(1, QStringLiteral("Изменен"));
}

void MainWindow::RichEdit1KeyDown()
{
    const QPoint at = m_lines->lineAndColumn(RichEdit1->textCursor().selectionEnd());
    // Far ahead of the idle count, just after a big page was opened, the
    // line is estimated and marked so.
    const QString mark = m_lines->estimated() ? QStringLiteral("~") : QString();
    setPanelText(2, QStringLiteral("%1%2 : %3").arg(mark).arg(at.y()).arg(at.x()));
}

void MainWindow::RichEdit1MouseDown()
{
    RichEdit1KeyDown();
}

void MainWindow::updateEditActions()
{
    const bool selected = RichEdit1->textCursor().hasSelection();
    ui->EditCut1->setEnabled(selected);
    ui->EditCopy1->setEnabled(selected);
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ui->EditPaste1->setEnabled(clip && clip->hasText());
    ui->EditSelectAll1->setEnabled(!RichEdit1->document()->isEmpty());
    ui->EditUndo1->setEnabled(RichEdit1->document()->isUndoAvailable());
}

void MainWindow::N5Click()
{
    close();
}

void MainWindow::N64Click()
{
    guarded([&] { shellopen::open(datapaths::helpPage(m_dataDir)); });
}

void MainWindow::N19Click() { showWindow(Form2); }
void MainWindow::CSS1Click() { showWindow(Form4); }
void MainWindow::N56Click() { showWindow(Form5); }
void MainWindow::N66Click() { showWindow(Form6); }

// ---------------------------------------------------------------- toolbar groups

void MainWindow::toggleGroup(const char *item, std::initializer_list<const char *> controls)
{
    // The item's check mark has already flipped: it now says whether the
    // group is shown.
    const bool shown = control<QAction>(QLatin1String(item))->isChecked();
    for (const char *name : controls)
        control<QWidget>(QLatin1String(name))->setVisible(shown);
}

void MainWindow::N30Click() { toggleGroup("N30", kStandardGroup); }
void MainWindow::N31Click() { toggleGroup("N31", kFormattingGroup); }
void MainWindow::N32Click() { toggleGroup("N32", kBasicGroup); }
void MainWindow::N33Click() { toggleGroup("N33", kFormsGroup); }
void MainWindow::N34Click() { toggleGroup("N34", kNotesGroup); }

// ---------------------------------------------------------------- document commands

bool MainWindow::confirmDiscard()
{
    if (!RichEdit1->document()->isModified())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Тарм"),
                    QStringLiteral("Документ изменен. Сохранить изменения?"), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("DiscardQuestion"));
    QPushButton *saveButton = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(saveButton);
    box.setEscapeButton(cancelButton);
    modal::exec(box);
    const QAbstractButton *answer = box.clickedButton();
    if (!answer || answer == cancelButton)
        return false;
    if (answer != saveButton)
        return true;
    bool saved = false;
    guarded([&] { saved = saveCurrent(); });
    return saved;
}

void MainWindow::writeDocument(const QString &path)
{
    pagefile::write(path, *RichEdit1->document());
}

void MainWindow::markSaved()
{
    setPanelText(1, QString());
    RichEdit1->document()->setModified(false);
}

void MainWindow::Action2Execute()
{
    if (!confirmDiscard())
        return;
    m_dataDir = datapaths::current();
    const IniFile settings(datapaths::metadataFile(m_dataDir));
    RichEdit1->setPlainText(newpage::lines(settings).join(u'\n') + u'\n');
    RichEdit1->moveCursor(QTextCursor::End);
    // The fresh page is nobody's file: the next Save asks for a name.
    m_fileName.clear();
    RichEdit1->document()->setModified(false);
    setPanelText(1, QString());
}

void MainWindow::Action1Execute()
{
    guarded([&] {
        if (!confirmDiscard() || runFileDialog(*OpenDialog()) != QDialog::Accepted) {
            RichEdit1->setFocus();
            return;
        }
        const QString path = OpenDialog()->selectedFiles().value(0);
        // The file is read before the pane is touched, so a file that
        // cannot be read leaves the page as it was.
        const QString text = pagefile::read(path);
        RichEdit1->setPlainText(text);
        m_fileName = path;
        RichEdit1->document()->setModified(false);
        setPanelText(1, QString());
        m_options->writeString(kMain, QStringLiteral("last"), m_fileName);
        m_options->writeInteger(kMain, QStringLiteral("num"), 1);
        RichEdit1->setFocus();
    });
}

bool MainWindow::saveAs()
{
    if (runFileDialog(*SaveDialog()) != QDialog::Accepted)
        return false;
    m_fileName = SaveDialog()->selectedFiles().value(0);
    if (m_fileName.isEmpty()) {
        showErrorMessage(this, QStringLiteral("Ощибка"), QStringLiteral("Ошибка сохранения файла"));
        return false;
    }
    writeDocument(m_fileName);
    markSaved();
    m_options->writeString(kMain, QStringLiteral("last"), m_fileName);
    m_options->writeInteger(kMain, QStringLiteral("num"), 1);
    return true;
}

bool MainWindow::saveCurrent()
{
    // Without a dialog only while the flag says saved and the name still
    // names the page on show; any other case asks for a name.
    if (m_options->readInteger(kMain, QStringLiteral("num"), 0) == 1 && !m_fileName.isEmpty()) {
        writeDocument(m_fileName);
        markSaved();
        return true;
    }
    return saveAs();
}

void MainWindow::savepageExecute()
{
    guarded([&] { saveAs(); });
}

void MainWindow::saveExecute()
{
    guarded([&] { saveCurrent(); });
}

void MainWindow::Action4Execute()
{
    guarded([&] {
        const QString path = datapaths::previewFile(m_dataDir);
        writeDocument(path);
        shellopen::open(path);
    });
}
