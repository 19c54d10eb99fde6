// The document commands of the File menu: New, Open (in an encoding the
// user chose too, and from the recent files), Save and Save As, with the
// question about unsaved changes that each asks first and what the status
// bar says of the page's file. What the page's file is and how it is
// written is PageDocument's (app/pagedocument.h); an Open under way is
// PageOpening's (app/pageopening.h).

#include "app/mainwindow.h"

#include "app/encodingmenu.h"
#include "app/pagedocument.h"
#include "app/pageopening.h"
#include "editor/conversion.h"
#include "editor/editorpane.h"
#include "editor/panedocument.h"
#include "livepreview/livepreview.h"
#include "metadata/newpage.h"
#include "platform/datapaths.h"
#include "platform/inifile.h"
#include "platform/recentfiles.h"
#include "platform/textcodec.h"
#include "ui/errorbox.h"
#include "ui/filedialogs.h"
#include "ui/modal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

void MainWindow::newPage()
{
    if (!confirmDiscard())
        return;
    m_dataDir = datapaths::current();
    const IniFile::Session settings(IniFile(datapaths::metadataFile(m_dataDir)));
    // A large page on show goes on another thread (see panedocument.h).
    panedocument::replaceWithText(*RichEdit1, newpage::lines(settings).join(u'\n') + u'\n');
    RichEdit1->moveCursor(QTextCursor::End);
    // The fresh page is nobody's file: the next Save asks for a name.
    m_page->makeNew();
    RichEdit1->document()->setModified(false);
    setPanelText(1, QString());
    m_livePreview->pageReplaced();
    showFormat();
}

void MainWindow::openPage()
{
    openAfterAsking([&] {
        if (!filedialogs::run(*openDialog())) {
            RichEdit1->setFocus();
            return;
        }
        startOpening(openDialog()->selectedFiles().value(0));
    });
}

void MainWindow::openInEncoding(textcodec::Encoding encoding)
{
    if (m_page->fileName().isEmpty())
        return;
    openAfterAsking([&] { startOpening(m_page->fileName(), encoding); });
}

void MainWindow::openRecent(const QString &path)
{
    openAfterAsking([&] {
        if (!QFileInfo::exists(path)) {
            recentfiles::remove(path);
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Тарм"),
                            QStringLiteral("Файл %1 не найден. Он убран из списка последних файлов.")
                                .arg(QDir::toNativeSeparators(path)),
                            QMessageBox::Ok, this);
            modal::exec(box);
            RichEdit1->setFocus();
            return;
        }
        startOpening(path);
    });
}

void MainWindow::save()
{
    guarded([&] { saveUnderCurrentName(); });
}

void MainWindow::saveAs()
{
    guarded([&] { saveUnderNewName(); });
}

// Every Open: none while another is under way, and the unsaved changes
// asked about first; where the user keeps them the focus goes back to the
// pane.
void MainWindow::openAfterAsking(const std::function<void()> &open)
{
    if (m_opening)
        return;
    guarded([&] {
        if (confirmDiscard())
            open();
        else
            RichEdit1->setFocus();
    });
}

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
    guarded([&] { saved = saveUnderCurrentName(); });
    return saved;
}

void MainWindow::startOpening(const QString &path, std::optional<textcodec::Encoding> encoding)
{
    // The file is read into a document of its own before the pane is
    // touched, so a file that cannot be read, or an Open cancelled,
    // leaves the page as it was.
    const auto identity = fileidentity::of(path);
    m_opening = std::make_unique<PageOpening>(path, *RichEdit1, this,
                                              m_openingPolicy ? *m_openingPolicy : OpeningPolicy{}, encoding);
    connect(m_opening.get(), &PageOpening::finished, this,
            [this, path, identity] { finishOpening(path, identity); });
    m_opening->start();
}

void MainWindow::finishOpening(const QString &path, const std::optional<fileidentity::Identity> &identity)
{
    // It goes once its signal is over.
    PageOpening *opening = m_opening.release();
    opening->deleteLater();
    guarded([&] {
        PageLoader::Loaded page = opening->take();
        if (page.document) {
            m_page->open(path, identity, std::move(page));
            setPanelText(0, conversion::describe(m_page->detected()));
            setPanelText(1, QString());
            showFormat();
            updateEditActions();
            m_livePreview->pageReplaced();
        }
    });
    activateWindow();
    RichEdit1->setFocus();
}

void MainWindow::setOpeningPolicy(const OpeningPolicy &policy)
{
    m_openingPolicy = std::make_unique<OpeningPolicy>(policy);
}

bool MainWindow::saveUnderCurrentName()
{
    // Without a dialog only while the page says so; any other case asks
    // for a name.
    if (!m_page->mayWriteWithoutName())
        return saveUnderNewName();
    if (!m_page->save(this))
        return false;
    markSaved();
    return true;
}

bool MainWindow::saveUnderNewName()
{
    saveDialog();
    m_encodingBox->setCurrentIndex(int(m_page->format().encoding));
    m_lineEndBox->setCurrentIndex(int(m_page->format().lineEnd));
    if (!filedialogs::run(*m_saveDialog))
        return false;
    const QString name = m_saveDialog->selectedFiles().value(0);
    if (name.isEmpty()) {
        showErrorMessage(this, QStringLiteral("Ощибка"), QStringLiteral("Ошибка сохранения файла"));
        return false;
    }
    if (!m_page->saveAs(name, textcodec::Encoding(m_encodingBox->currentIndex()),
                        textcodec::LineEnd(m_lineEndBox->currentIndex()), this))
        return false;
    markSaved();
    // Under a new name the page has a new address, perhaps in another tree.
    m_livePreview->pageReplaced();
    return true;
}

void MainWindow::markSaved()
{
    setPanelText(1, QString());
    RichEdit1->document()->setModified(false);
    // What Open said of the file is no longer news.
    setPanelText(0, QString());
    showFormat();
}

// The fourth panel names the page file's encoding and line ends; only a
// page with a file can be read again in another encoding.
void MainWindow::showFormat()
{
    setPanelText(3, textcodec::describeFormat(m_page->detected()));
    m_encodingMenu->setEnabled(!m_page->fileName().isEmpty());
}

QFileDialog *MainWindow::openDialog()
{
    if (!m_openDialog)
        m_openDialog = filedialogs::make(
            this, {"OpenDialog", QStringLiteral("Открытие страницы..."),
                   {QStringLiteral("Html Document (*.html;*.htm;*.shtml)"), QStringLiteral("Text File (*.txt)"),
                    QStringLiteral("Style Sheets (*.css)"), QStringLiteral("JavaScript Documents (*.js)"),
                    QStringLiteral("Any File (*.*)")},
                   false, QString()});
    return m_openDialog;
}

QFileDialog *MainWindow::saveDialog()
{
    if (m_saveDialog)
        return m_saveDialog;
    m_saveDialog = filedialogs::make(
        this, {"SaveDialog", QStringLiteral("Сохранение готовой страницы..."),
               {QStringLiteral("Html Document (*.html;*.htm;*.shtml)"), QStringLiteral("Text File (*.txt)"),
                QStringLiteral("JavaScripr (*.js)"), QStringLiteral("Style Sheets (*.css)"),
                QStringLiteral("Any File (*.*)")},
               true, QStringLiteral("html")});
    // In the order of textcodec::Encoding and textcodec::LineEnd.
    m_encodingBox = filedialogs::addChoice(*m_saveDialog, QStringLiteral("Кодировка:"), encodingmenu::encodingNames(),
                                           "EncodingBox");
    m_lineEndBox = filedialogs::addChoice(*m_saveDialog, QStringLiteral("Концы строк:"), encodingmenu::lineEndNames(),
                                          "LineEndBox");
    return m_saveDialog;
}

const QString &MainWindow::currentFileName() const
{
    return m_page->fileName();
}
