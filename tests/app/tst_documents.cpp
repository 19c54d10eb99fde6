// Open, Save As, Save and Preview, with the options file that links them.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/inifile.h"
#include "platform/writefaults.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Message boxes are reported by ModalScript as "caption | text"; a file dialog gives its caption
// alone.
const QString kDiscard = QStringLiteral("Тарм | Документ изменен. Сохранить изменения?");

} // namespace

// Each case drives the window through its actions and then looks at the files in the data folder,
// the status panel and the dialogs that came up. Cases count on starting with a new page, no file
// name and no _opt.conf. ModalScript hands out its answers in the order they were queued, and
// shown() keeps one entry for each dialog met, so its size also proves that no further question
// was asked.
class TestDocuments : public ProgramTest {
    Q_OBJECT

    WriteFaults m_faults;   // met by the window's writes, where a case hands it over

    // A modal dialog runs inside this call, so its answer must be queued before the command is
    // triggered.
    void trigger(const char *name) { w->control<QAction>(QLatin1String(name))->trigger(); }
    // Latin-1 gives one character for each byte, so line ends are seen exactly as written.
    QString opt() const { return QString::fromLatin1(m_dir->read(QStringLiteral("_opt.conf"))); }
    void setText(const QString &text)
    {
        w->RichEdit1->setPlainText(text);
    }
    // Goes through Save As, which always asks, so a single queued answer is enough whatever the
    // options file says.
    QByteArray saveAsBytes(const QString &text)
    {
        setText(text);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("out.html"))));
        trigger("savepage");
        return m_dir->read(QStringLiteral("out.html"));
    }

private Q_SLOTS:

    void documentBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Text typed or set in the pane gets CRLF after each line, the last included. An empty
        // pane is one empty line, hence two bytes; "a\n" is two lines, the second empty, hence
        // "a\r\n\r\n".
        QTest::newRow("empty pane: two bytes") << QString() << QByteArray("\r\n");
        QTest::newRow("lines") << QStringLiteral("a\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("ends with a break") << QStringLiteral("a\n") << QByteArray("a\r\n\r\n");
        QTest::newRow("cyrillic one byte a letter") << QStringLiteral("Привет, мир") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n");
        // Qt's own toPlainText() turns U+00A0 into an ordinary blank, which would be saved as
        // 0x20. The literal is split because "\xA0b" would be read as one longer hex escape.
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00A0b") << QByteArray("a\xA0" "b\r\n");
        // A letter with no byte in the code page becomes a decimal character reference: U+03B1 is
        // 945, hence "&#945;".
        QTest::newRow("outside the code page") << QStringLiteral("α") << QByteArray("&#945;\r\n");
        // U+2028, a break within a paragraph in Qt's documents, is written as a full line end.
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\r\nb\r\n");
    }
    void documentBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(saveAsBytes(text), bytes);
        // Saving leaves the caption alone; it does not take up the file name.
        QCOMPARE(w->windowTitle(), QStringLiteral("Тарм"));
    }

    void openAndSaveRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QByteArray every;
        // Leaves 253 values: CR and LF are added below as line ends. Values the code page assigns
        // to no letter must also come back unchanged.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                every += char(b);
        QTest::newRow("every byte but NUL") << every + "\r\n" + every + "\r\n" << every + "\r\n" + every + "\r\n";
        QTest::newRow("crlf file") << QByteArray("<p>\r\n\r\nx\r\n") << QByteArray("<p>\r\n\r\nx\r\n");
        // The file's own line ends, and its last line as it was.
        QTest::newRow("lf file") << QByteArray("a\nb\n") << QByteArray("a\nb\n");
        QTest::newRow("cr only") << QByteArray("a\rb\r") << QByteArray("a\rb\r");
        // Unlike text set in the pane, an opened file does not gain a final CRLF. The kind of line
        // end and the state of the last line are therefore remembered from opening until saving.
        QTest::newRow("no final break") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    }
    void openAndSaveRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        m_dir->write(QStringLiteral("page.html"), file);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("page.html"))));
        trigger("Action1");
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page.html")));
        // Opening sets num=1. Together with the name held by the window, this lets the Save below
        // write without asking.
        QVERIFY(opt().contains(QStringLiteral("num=1")));
        trigger("save");   // no dialog: the file is open
        // The one dialog is the Open; a Save that asked would have made it two.
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), saved);
    }

    void openWritesLastAndNum()
    {
        m_dir->write(QStringLiteral("a b.html"), "x\r\n");
        setText(QStringLiteral("old"));
        // A modified pane would bring up the question about unsaved changes first, and the only
        // answer queued here is for the file dialog.
        w->RichEdit1->document()->setModified(false);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("a b.html"))));
        trigger("N3");
        // The file's final line end does not appear as an empty line in the pane.
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("x"));
        // The whole file is compared, so the order of the keys, the CRLF ends and the unquoted
        // blank in the path are all fixed here.
        QCOMPARE(opt(), QStringLiteral("[main]\r\nlast=%1\r\nnum=1\r\n").arg(m_dir->file(QStringLiteral("a b.html"))));
        QCOMPARE(w->panelText(1), QString());
        QVERIFY(w->RichEdit1->hasFocus());
    }

    void cancelledOpenStillFocusesThePane()
    {
        ModalScript answers;
        answers.then(cancel());
        // Focus is taken away and checked first; otherwise the last check could pass without the
        // command doing anything.
        w->RichEdit1->clearFocus();
        QVERIFY(!w->RichEdit1->hasFocus());
        trigger("Action1");
        QVERIFY(w->RichEdit1->hasFocus());
        // The options file is written only after a file has really been opened, so cancelling
        // leaves none behind.
        QVERIFY(!m_dir->exists(QStringLiteral("_opt.conf")));
    }

    void failedOpenChangesNothing()
    {
        const QString before = w->RichEdit1->toPlainText();
        ModalScript answers;
        // Two dialogs are expected: the file dialog, then the error box.
        answers.then(chooseFile(m_dir->file(QStringLiteral("missing.html")))).then(pressButton(QStringLiteral("OK")));
        trigger("Action1");
        // value(1) gives an empty string when no second dialog came, so the comparison fails
        // cleanly instead of reading past the end of the list.
        QCOMPARE(answers.shown().value(1),
                 QStringLiteral("tarm | Cannot open file %1.").arg(m_dir->file(QStringLiteral("missing.html"))));
        QCOMPARE(w->RichEdit1->toPlainText(), before);
        QCOMPARE(w->currentFileName(), QString());
        QVERIFY(!m_dir->exists(QStringLiteral("_opt.conf")));
    }

    // The remembered "last" is not taken as the current file: a new run holds no name, so Save
    // must ask rather than write over /old.html.
    void firstSaveOfARunAsksForAName()
    {
        // The previous run closed normally (num=0) after saving a document.
        m_dir->write(QStringLiteral("_opt.conf"), "[main]\r\nlast=/old.html\r\nnum=0\r\n");
        ModalScript answers;
        answers.then(cancel());
        trigger("save");
        QCOMPARE(answers.shown(), QStringList{QStringLiteral("Сохранение готовой страницы...")});
    }

    // Whatever num says, Save cannot write silently while this window has no file name. Even
    // num=1, the value that normally allows it, only describes what some instance did.
    void saveWithoutANameAsks_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("num=1 left by another instance") << QByteArray("[main]\r\nnum=1\r\n");
        QTest::newRow("num=2 by hand") << QByteArray("[main]\r\nnum=2\r\n");
        QTest::newRow("num is a word") << QByteArray("[main]\r\nnum=x\r\n");
    }
    void saveWithoutANameAsks()
    {
        QFETCH(QByteArray, options);
        m_dir->write(QStringLiteral("_opt.conf"), options);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("new.html"))));
        trigger("save");
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(m_dir->exists(QStringLiteral("new.html")));
        // Saving under the chosen name puts num back to 1, also over a 2 or a word.
        QVERIFY(opt().contains(QStringLiteral("num=1")));
    }

    void openEditSaveWritesSilentlyAndClearsTheMark()
    {
        m_dir->write(QStringLiteral("page.html"), "one\r\n");
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("page.html"))));
        trigger("Action1");
        // The typed text has to follow "one", since the bytes checked below are those of the whole
        // line.
        w->RichEdit1->moveCursor(QTextCursor::End);
        type(w->RichEdit1, QStringLiteral(" два"));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        // Sent to the window rather than triggered by name, so the shortcut itself is tested too.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("one \xE4\xE2\xE0\r\n"));
        // The mark in the panel goes only once the file has been written; the failed saves further
        // down keep it.
        QCOMPARE(w->panelText(1), QString());
        QCOMPARE(answers.shown().size(), 1);
    }

    void newForgetsTheFileName()
    {
        m_dir->write(QStringLiteral("page.html"), "kept\r\n");
        ModalScript answers;
        // The second answer is for the Save after New. New itself asks nothing here, because the
        // page has not been edited since it was opened.
        answers.then(chooseFile(m_dir->file(QStringLiteral("page.html")))).then(cancel());
        trigger("Action1");
        trigger("Action2");
        QCOMPARE(w->currentFileName(), QString());
        trigger("save");   // asks, and is cancelled
        QCOMPARE(answers.shown().size(), 2);
        // Had the old name survived New, Save would have written the new page over this file.
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("kept\r\n"));
    }

    // Each row fails for a different reason and has its own message: no such folder, a folder
    // where a file is wanted, and a write that runs out of room. Only the last one aims at
    // page.html, the file that already has content, so it is the row that shows a broken write
    // leaves the old bytes whole.
    void failedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder") << "nofolder/page.html" << false << "Invalid filename.";
        QTest::newRow("a folder") << "actions" << false << "File access denied.";
        QTest::newRow("full disk") << "page.html" << true << "Disk full.";
    }
    void failedSavesKeepTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, fullDisk);
        QFETCH(QString, error);
        m_dir->write(QStringLiteral("page.html"), "previous\r\n");
        QTest::keyClicks(w->RichEdit1, QStringLiteral("edit"));
        // From here on the window's writes pass through m_faults. They behave normally until
        // failNextWrite() arms a failure, which only the full disk row does.
        w->setWriteFaults(&m_faults);
        if (fullDisk)
            m_faults.failNextWrite();
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(target))).then(pressButton(QStringLiteral("OK")));
        trigger("savepage");
        QCOMPARE(answers.shown().value(1), QStringLiteral("tarm | ") + error);
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("previous\r\n"));
        // The window takes the chosen name although the write failed. The changed mark and the
        // options file follow success only: the mark stays and no _opt.conf appears.
        QCOMPARE(w->currentFileName(), m_dir->file(target));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QVERIFY(!m_dir->exists(QStringLiteral("_opt.conf")));
    }

    void readOnlyTargetAsAUser()
    {
        // Root may write to a read-only file, so under it the save would succeed and the case
        // would prove nothing. When the case has been run again without those rights, there is
        // nothing left to do here.
        if (rerunUnprivileged("readOnlyTargetAsAUser"))
            return;
        m_dir->write(QStringLiteral("ro.html"), "previous\r\n");
        QFile::setPermissions(m_dir->file(QStringLiteral("ro.html")), QFileDevice::ReadOwner);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("ro.html")))).then(pressButton(QStringLiteral("OK")));
        trigger("savepage");
        QCOMPARE(answers.shown().value(1), QStringLiteral("tarm | File access denied."));
        QCOMPARE(m_dir->read(QStringLiteral("ro.html")), QByteArray("previous\r\n"));
    }

    void previewShowsUnsavedEdits()
    {
        OpenRecorder opened;
        QTest::keyClicks(w->RichEdit1, QStringLiteral("unsaved"));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(opened.paths(), QStringList{m_dir->path() + QStringLiteral("/_tmf/temp.html")});
        // A new page ends with "</html>" and an empty line, where the typed word lands. The copy
        // for the browser has the same CRLF ends as a saved file.
        QVERIFY(m_dir->read(QStringLiteral("_tmf/temp.html")).endsWith("</html>\r\nunsaved\r\n"));
        // A preview is not a save: the mark stays, no name is taken and the options file is not
        // touched.
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QCOMPARE(w->currentFileName(), QString());
        QVERIFY(!m_dir->exists(QStringLiteral("_opt.conf")));
        // From the context menu too.
        trigger("N26");
        QCOMPARE(opened.paths().size(), 2);
    }

    void previewWithoutWorkFolderFails()
    {
        // The preview copy is written into this folder, so without it the write fails before
        // anything can be opened.
        QVERIFY(QDir(m_dir->file(QStringLiteral("_tmf"))).removeRecursively());
        OpenRecorder opened;
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("OK")));
        trigger("Action4");
        QCOMPARE(answers.shown(), QStringList{QStringLiteral("tarm | Invalid filename.")});
        // Nothing must be opened after a failed write, not even a copy left from an earlier
        // preview.
        QVERIFY(opened.paths().isEmpty());
    }

    void unsavedWorkIsAskedAbout_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");
        // Three commands by three answers make nine rows. goesOn tells whether the command should
        // carry on after the question: only cancelling stops it.
        for (const char *command : {"Action2", "Action1", "close"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, cancel").arg(QLatin1String(command)))) << command << "Отмена" << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, discard").arg(QLatin1String(command)))) << command << "Не сохранять" << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, save").arg(QLatin1String(command)))) << command << "Сохранить" << true;
        }
    }
    void unsavedWorkIsAskedAbout()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QTest::keyClicks(w->RichEdit1, QStringLiteral("work"));
        ModalScript answers;
        answers.then(pressButton(answer));
        // The page has no name yet, so choosing to save leads on to the Save dialog.
        if (answer == QStringLiteral("Сохранить"))
            answers.then(chooseFile(m_dir->file(QStringLiteral("saved.html"))));
        // Open shows its own dialog once the question is settled. With "save" the order is
        // question, Save dialog, Open dialog, so this answer has to be queued last.
        if (command == QStringLiteral("Action1") && goesOn)
            answers.then(cancel());
        if (command == QStringLiteral("close"))
            w->close();
        else
            trigger(qPrintable(command));
        QCOMPARE(answers.shown().value(0), kDiscard);
        // Nothing left over means that each expected dialog really came up; checking the first one
        // alone would miss a command that stopped halfway.
        QCOMPARE(answers.pending(), 0);
        if (answer == QStringLiteral("Сохранить"))
            QVERIFY(m_dir->read(QStringLiteral("saved.html")).endsWith("work\r\n"));
        // After New the typed word survives only a cancel. Action1 has no check of its own here,
        // since its Open dialog is cancelled and no other page is loaded.
        const bool stillThere = w->RichEdit1->toPlainText().endsWith(QStringLiteral("work"));
        if (command == QStringLiteral("Action2"))
            QCOMPARE(stillThere, !goesOn);
        // Cancelling must keep the window open; both other answers let it close.
        if (command == QStringLiteral("close"))
            QCOMPARE(w->isVisible(), !goesOn);
    }

    // The user chose to save and the save failed, so New must not go on and throw the text away.
    // The three answers are for the question, the Save dialog and the error box, in that order.
    void failedSaveCancelsTheCommand()
    {
        QTest::keyClicks(w->RichEdit1, QStringLiteral("work"));
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("Сохранить")))
            .then(chooseFile(m_dir->file(QStringLiteral("nofolder/x.html"))))
            .then(pressButton(QStringLiteral("OK")));
        trigger("Action2");
        QCOMPARE(answers.shown().value(2), QStringLiteral("tarm | Invalid filename."));
        QVERIFY(w->RichEdit1->toPlainText().endsWith(QStringLiteral("work")));
    }

    void noQuestionWhenNothingChanged()
    {
        // No answers are queued, because no dialog at all is expected from either New.
        ModalScript answers;
        trigger("Action2");
        QTest::keyClicks(w->RichEdit1, QStringLiteral("x"));
        QTest::keyClick(w->RichEdit1, Qt::Key_Backspace);
        // Back to the text as it was: nothing to lose.
        QVERIFY(!w->RichEdit1->document()->isModified() || w->RichEdit1->document()->isUndoAvailable());
        // Backspace brings the text back, but the document's modified flag follows its undo
        // history. The two undos take back the deletion and the typed letter; an undo with nothing
        // left does nothing, so one too many does no harm.
        QTest::keyClick(w->RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(w->RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        trigger("Action2");
        QCOMPARE(answers.shown(), QStringList());
    }

    void fileDialogsAsSet()
    {
        QCOMPARE(w->openDialog()->windowTitle(), QStringLiteral("Открытие страницы..."));
        QCOMPARE(w->openDialog()->nameFilters(),
                 (QStringList{"Html Document (*.html;*.htm;*.shtml)", "Text File (*.txt)", "Style Sheets (*.css)",
                              "JavaScript Documents (*.js)", "Any File (*.*)"}));
        QCOMPARE(w->saveDialog()->windowTitle(), QStringLiteral("Сохранение готовой страницы..."));
        QCOMPARE(w->saveDialog()->nameFilters(),
                 (QStringList{"Html Document (*.html;*.htm;*.shtml)", "Text File (*.txt)", "JavaScripr (*.js)",
                              "Style Sheets (*.css)", "Any File (*.*)"}));
        // Added to a name typed without an extension, as realSaveDialog() shows with "page".
        QCOMPARE(w->saveDialog()->defaultSuffix(), QStringLiteral("html"));
        // Qt's own question before replacing a file must stay switched on; realSaveDialog() relies
        // on it.
        QVERIFY(!w->saveDialog()->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(w->saveDialog()->selectedNameFilter(), QStringLiteral("Html Document (*.html;*.htm;*.shtml)"));
    }

    // The real Save dialog: a typed name gets the default extension; an
    // existing file is asked about, "No" returns to the dialog; the
    // process's current directory stays where it was.
    void realSaveDialog()
    {
        m_dir->write(QStringLiteral("exists.html"), "old\r\n");
        const QString cwd = QDir::currentPath();
        // Typed names are resolved against the dialog's directory, so the process's current
        // directory need not change.
        w->saveDialog()->setDirectory(m_dir->path());
        // Armed before the command, because trigger() does not return until the dialog is closed.
        // The captured variables are still alive then, for the handler runs inside that call.
        whenModalAppears([&](QWidget *dialog) {
            typeIntoFileDialog(dialog, QStringLiteral("page"));
        });
        trigger("savepage");
        QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("page.html")));
        QVERIFY(m_dir->read(QStringLiteral("page.html")).startsWith("<html>\r\n"));

        bool askedToReplace = false;
        whenModalAppears([&](QWidget *dialog) {
            // Nested because the question comes up while the name is being entered: its handler
            // must be waiting before typeIntoFileDialog() starts.
            whenModalAppears([&](QWidget *question) {
                askedToReplace = qobject_cast<QMessageBox *>(question) != nullptr;
                QTest::keyClick(question, Qt::Key_Escape);   // "No": back to the dialog
                // Armed after the question has been answered, so it meets the Save dialog again
                // and not the question. Without it that dialog would stay open and trigger() would
                // never return.
                whenModalAppears([](QWidget *again) { QTest::keyClick(again, Qt::Key_Escape); });
            });
            typeIntoFileDialog(dialog, QStringLiteral("exists.html"));
        });
        trigger("savepage");
        QVERIFY(askedToReplace);
        QCOMPARE(m_dir->read(QStringLiteral("exists.html")), QByteArray("old\r\n"));
        QCOMPARE(QDir::currentPath(), cwd);
    }

    void realOpenDialogOffersTheLastName()
    {
        m_dir->write(QStringLiteral("one.html"), "1\r\n");
        w->openDialog()->setDirectory(m_dir->path());
        whenModalAppears([&](QWidget *dialog) { typeIntoFileDialog(dialog, QStringLiteral("one.html")); });
        trigger("Action1");
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("1"));
        QString offered;
        whenModalAppears([&](QWidget *dialog) {
            // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A
            // native dialog has no such child, and the pointer would be null.
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The first page was not edited, so the second Open goes straight to its dialog.
        trigger("Action1");
        // The bare name is offered, not the full path.
        QCOMPARE(offered, QStringLiteral("one.html"));
    }

    // The real standard error box and the real question, answered with keys.
    void realMessageBoxes()
    {
        // Without its work folder the preview fails, which is an easy way to get a standard error
        // box.
        QVERIFY(QDir(m_dir->file(QStringLiteral("_tmf"))).removeRecursively());
        QString caption, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool ownedByTheApplication = false;
        whenModalAppears([&](QWidget *modalWidget) {
            auto *box = qobject_cast<QMessageBox *>(modalWidget);
            // A failed check in here leaves only the handler, not the test case. The comparisons
            // after trigger() still run and find the caption empty.
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Read while the box is open, as it may be gone when trigger() returns; the same holds
            // for the other values copied out here.
            ownedByTheApplication = box->parentWidget() == nullptr;
            // The ampersand marks the shortcut letter and is dropped, so only the visible words
            // are compared.
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(u'&');
            QTest::keyClick(box, Qt::Key_Return);
        });
        trigger("Action4");
        QCOMPARE(caption, QStringLiteral("tarm"));
        QCOMPARE(text, QStringLiteral("Invalid filename."));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(ownedByTheApplication);
        QCOMPARE(buttons.size(), 1);

        QTest::keyClicks(w->RichEdit1, QStringLiteral("work"));
        // The list still holds the button of the error box.
        buttons.clear();
        whenModalAppears([&](QWidget *modalWidget) {
            auto *box = qobject_cast<QMessageBox *>(modalWidget);
            QVERIFY(box);
            caption = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(u'&');
            QTest::keyClick(box, Qt::Key_Escape);   // "Отмена"
        });
        trigger("Action2");
        QCOMPARE(caption, QStringLiteral("Тарм"));
        // Platforms arrange buttons differently, so the captions are compared sorted, without
        // regard to their places.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Не сохранять"), QStringLiteral("Отмена"),
                                       QStringLiteral("Сохранить")}));
        QVERIFY(w->RichEdit1->toPlainText().endsWith(QStringLiteral("work")));
    }

    void twoInstancesShareTheSavedFlag()
    {
        // This one opened a page; the other instance closes and resets the
        // flag: the next Save here asks for a name rather than guessing.
        m_dir->write(QStringLiteral("page.html"), "p\r\n");
        ModalScript answers;
        // The second answer cancels the Save dialog that the reset flag brings up.
        answers.then(chooseFile(m_dir->file(QStringLiteral("page.html")))).then(cancel());
        trigger("Action1");
        IniFile other(m_dir->file(QStringLiteral("_opt.conf")));
        // Written straight to the file, behind the window's back. The window still holds the name
        // page.html, so this shows that Save reads num afresh each time and needs both the name
        // and the flag to write without asking.
        other.writeInteger(QStringLiteral("main"), QStringLiteral("num"), 0);
        trigger("save");
        QCOMPARE(answers.shown().size(), 2);
    }
};

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
