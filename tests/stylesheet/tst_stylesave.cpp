// The style sheet the dialog writes, byte for byte, and where it goes: the
// file confirmed in the save dialog, the demonstration's work file, the
// earlier target when the save dialog is cancelled, and the failures.

#include "styledialog.h"
#include "workedexample.h"
#include "support/testsupport.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/writefaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace styledialog;
using testsupport::cancel;
using testsupport::chooseFile;

namespace {

// Every file in the data directory, subfolders included.
QStringList filesIn(const QString &path)
{
    // A replaced file's old copy goes once the new one is on the disk.
    atomicfile::waitUntilOnDisk();
    QStringList files;
    const QDir root(path);
    for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir()) {
            for (const QString &inner : filesIn(entry.filePath()))
                files << entry.fileName() + u'/' + inner;
        } else {
            files << entry.fileName();
        }
    }
    return files;
}

// Two names of one file, which need not exist; its folder does.
bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    const QString folder = fa.absoluteDir().canonicalPath();
    return !folder.isEmpty() && folder == fb.absoluteDir().canonicalPath() && fa.fileName() == fb.fileName();
}

// Answers the standard error box after checking that it is that box.
testsupport::ModalScript::Answer standardError()
{
    return [](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        if (!box || box->objectName() != QLatin1String("StandardErrorBox")
            || box->windowTitle() != QCoreApplication::applicationName() || box->icon() != QMessageBox::Critical)
            qWarning("not the standard error box");
        return int(QMessageBox::Ok);
    };
}

// The untouched file with one tab's block replaced.
QByteArray withBlock(int tab, const QString &line1, const QString &line2, const QString &line3)
{
    QList<QByteArray> lines = untouched().split('\n');
    lines[3 * tab] = cp1251::encode(line1) + '\r';
    lines[3 * tab + 1] = cp1251::encode(line2) + '\r';
    lines[3 * tab + 2] = cp1251::encode(line3) + '\r';
    return lines.join('\n');
}

// The controls of a tab: family, size, style, line height, colour, decoration.
struct Tab {
    QComboBox *family, *size, *style, *lineHeight;
    QLineEdit *colour;
    QComboBox *decoration;
};

Tab tabControls(int tab)
{
    if (tab == 0)
        return {combo(1), combo(2), combo(3), combo(4), edit(1), combo(5)};
    const int first = 1 + 5 * tab;
    return {combo(first), combo(first + 1), combo(first + 2), combo(first + 4), edit(tab + 1), combo(first + 3)};
}

} // namespace

using testsupport::mainWindow;

class TestStyleSave : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataDir> dir;
    WriteFaults faults;   // met by the window's writes
    std::unique_ptr<testsupport::Program> forms;

    void start(bool workFolder = true)
    {
        dir = std::make_unique<testsupport::DataDir>();
        if (workFolder)
            QDir(dir->path()).mkdir(QStringLiteral("_tmf"));
        forms = std::make_unique<testsupport::Program>();
        mainWindow()->setWriteFaults(&faults);
    }

private Q_SLOTS:
    void cleanup()
    {
        forms.reset();
        dir.reset();
    }

    void workedExample()
    {
        start();
        QVERIFY(showWithF8());
        struct Row {
            const char *family, *size, *style, *colour, *decoration, *lineHeight;
        };
        const Row rows[] = {
            {"Verdana, Arial, Helvetica, sans-serif", "12", "normal", "#000000", "Нет", nullptr},
            {"Arial, Helvetica, sans-serif", "10", "normal", "#0000FF", "Подчеркивание", "14"},
            {"Arial, Helvetica, sans-serif", "10", "italic", "#800080", "Подчеркивание", nullptr},
            {"Arial, Helvetica, sans-serif", "small", "normal", "#FF0000", "Зачеркивание", nullptr},
            {"Georgia, Times New Roman, Times, serif", "x-large", "oblique", "#FF6600", nullptr, "20"}};
        for (int tab = 0; tab < 5; ++tab) {
            openTab(tab);
            const Tab c = tabControls(tab);
            const Row &r = rows[tab];
            QVERIFY(pick(c.family, r.family));
            QVERIFY(pick(c.size, r.size));
            QVERIFY(pick(c.style, r.style));
            type(c.colour, r.colour);
            if (r.decoration)
                QVERIFY(pick(c.decoration, r.decoration));
            if (r.lineHeight)
                type(c.lineHeight, r.lineHeight);
        }
        testsupport::ModalScript script;
        script.then(chooseFile(dir->file("example.css")));
        click("BitBtn1");

        QCOMPARE(bytesOf(dir->file("example.css")), workedexample::kFile);
        QCOMPARE(script.shown(), QStringList{"Сохранение..."});
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList{"example.css"});
    }

    // The demonstration of the dialog as first shown: the work file, then
    // the page beside it; the dialog stays open.
    void demonstrationOfTheUntouchedDialog()
    {
        start();
        testsupport::OpenRecorder opened;
        QVERIFY(showWithF8());
        click("Button1");
        QCOMPARE(bytesOf(dir->file("_tmf/tcssf.css")), untouched());
        QCOMPARE(opened.paths().size(), 1);
        QVERIFY(samePath(opened.paths()[0], dir->file("_tmf/tcss.html")));
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList{"_tmf/tcssf.css"});
    }

    // Units and decoration, each decided from the tab's own fields: every
    // other block stays as untouched.
    void unitsAndDecoration_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("size");        // item to pick, or none
        QTest::addColumn<QString>("lineHeight");  // typed; "<Введите>" picks the item; "<normal>" leaves it
        QTest::addColumn<QString>("colour");      // typed; "#" leaves it
        QTest::addColumn<QStringList>("decorations"); // picked in turn
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line3");
        const QStringList none;
        QTest::newRow("36 is pixels") << 0 << "36" << "<normal>" << "#" << none
            << "BODY { font-family:; font-size:36px;" << "font-style:; line-height:normal;color:#;" << "text-decoration:}";
        QTest::newRow("9 is pixels") << 1 << "9" << "<normal>" << "#" << none
            << "A { font-family:; font-size:9px;" << "font-style:; line-height:normal;color:#;" << "text-decoration:}";
        QTest::newRow("medium stands alone") << 2 << "medium" << "<normal>" << "#" << none
            << "A:visited { font-family:; font-size:medium;" << "font-style:; line-height:normal;color:#;" << "text-decoration:}";
        QTest::newRow("larger stands alone") << 4 << "larger" << "<normal>" << "#" << none
            << "A:hover { font-family:; font-size:larger;" << "font-style:; line-height:normal;color:#;" << "text-decoration:}";
        QTest::newRow("Normal is pixels") << 1 << "" << "Normal" << "#" << none
            << "A { font-family:; font-size:;" << "font-style:; line-height:Normalpx;color:#;" << "text-decoration:}";
        QTest::newRow("emptied is pixels") << 3 << "" << "" << "#" << none
            << "A:active { font-family:; font-size:;" << "font-style:; line-height:px;color:#;" << "text-decoration:}";
        QTest::newRow("Введите is pixels") << 0 << "" << "<Введите>" << "#" << none
            << "BODY { font-family:; font-size:;" << "font-style:; line-height:Введитеpx;color:#;" << "text-decoration:}";
        QTest::newRow("a unit typed is kept") << 2 << "" << "1.5em" << "#" << none
            << "A:visited { font-family:; font-size:;" << "font-style:; line-height:1.5empx;color:#;" << "text-decoration:}";
        QTest::newRow("normal typed again") << 4 << "" << "normal" << "#" << none
            << "A:hover { font-family:; font-size:;" << "font-style:; line-height:normal;color:#;" << "text-decoration:}";
        QTest::newRow("emptied colour") << 3 << "" << "<normal>" << "" << none
            << "A:active { font-family:; font-size:;" << "font-style:; line-height:normal;color:;" << "text-decoration:}";
        QTest::newRow("blanks in the colour") << 0 << "" << "<normal>" << " red " << none
            << "BODY { font-family:; font-size:;" << "font-style:; line-height:normal;color: red ;" << "text-decoration:}";
        QTest::newRow("Подчеркивание") << 1 << "" << "<normal>" << "#" << QStringList{"Подчеркивание"}
            << "A { font-family:; font-size:;" << "font-style:; line-height:normal;color:#;" << "text-decoration:underline}";
        QTest::newRow("Зачеркивание") << 3 << "" << "<normal>" << "#" << QStringList{"Зачеркивание"}
            << "A:active { font-family:; font-size:;" << "font-style:; line-height:normal;color:#;" << "text-decoration:line-through}";
        QTest::newRow("the last pick counts") << 4 << "" << "<normal>" << "#" << QStringList{"Нет", "Подчеркивание", "Нет"}
            << "A:hover { font-family:; font-size:;" << "font-style:; line-height:normal;color:#;" << "text-decoration:none}";
    }
    void unitsAndDecoration()
    {
        QFETCH(int, tab);
        QFETCH(QString, size);
        QFETCH(QString, lineHeight);
        QFETCH(QString, colour);
        QFETCH(QStringList, decorations);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, line3);
        start();
        testsupport::OpenRecorder opened;
        QVERIFY(showWithF8());
        openTab(tab);
        const Tab c = tabControls(tab);
        if (!size.isEmpty())
            QVERIFY(pick(c.size, size));
        if (lineHeight == QStringLiteral("<Введите>"))
            QTest::keyClick(c.lineHeight, Qt::Key_Down);
        else if (lineHeight != QLatin1String("<normal>"))
            type(c.lineHeight, lineHeight);
        if (colour != QLatin1String("#"))
            type(c.colour, colour);
        for (const QString &item : decorations) {
            QVERIFY(pick(c.decoration, item));
            click("Button1"); // each generation in between sees the pick of its moment
        }
        click("Button1");
        QCOMPARE(bytesOf(dir->file("_tmf/tcssf.css")), withBlock(tab, line1, line2, line3));
    }

    // OK with the save dialog cancelled before any target: the refusal,
    // owned by the dialog; nothing written; the dialog stays.
    void refusalWithoutTarget()
    {
        start();
        QVERIFY(showWithF8());
        testsupport::ModalScript script;
        bool ownedByDialog = false;
        int width = 0;
        int captionWidth = 0;
        script.then(cancel()).then([&](QDialog &dialog) {
            auto *box = qobject_cast<QMessageBox *>(&dialog);
            ownedByDialog = box && box->parentWidget() == mainWindow()->styleSheetDialog() && box->icon() == QMessageBox::Critical
                            && box->standardButtons() == QMessageBox::Ok;
            // As wide as its caption in a bold title bar with the frame's
            // buttons beside it (the short text alone made it 165 pixels).
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog))
                width = dialog.width();
            QFont bold = dialog.font();
            bold.setBold(true);
            captionWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
            dialog.hide();
            return int(QMessageBox::Ok);
        });
        click("BitBtn1");
        QCOMPARE(script.shown(), QStringList({"Сохранение...", "Файл не сохранен | Ошибка"}));
        QVERIFY(ownedByDialog);
        QVERIFY2(width >= captionWidth + 100, qPrintable(QStringLiteral("%1 for %2").arg(width).arg(captionWidth)));
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList());
        QCOMPARE(mainWindow()->styleSheetDialog()->targetPath(), QString());
    }

    // A cancelled save dialog writes the current settings to the target set
    // last, by a confirmed save or by a demonstration, and nothing else.
    void cancelledDialogRewritesTheLastTarget_data()
    {
        QTest::addColumn<bool>("byDemonstration");
        QTest::addColumn<QString>("target");
        QTest::newRow("after a save") << false << "first.css";
        QTest::newRow("after a demonstration") << true << "_tmf/tcssf.css";
    }
    void cancelledDialogRewritesTheLastTarget()
    {
        QFETCH(bool, byDemonstration);
        QFETCH(QString, target);
        start();
        testsupport::OpenRecorder opened;
        QVERIFY(showWithF8());
        testsupport::ModalScript script;
        if (byDemonstration) {
            click("Button1");
        } else {
            script.then(chooseFile(dir->file(target)));
            click("BitBtn1");
            QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
            QVERIFY(showWithF8());
        }
        QCOMPARE(bytesOf(dir->file(target)), untouched());

        QVERIFY(pick(combo(2), "24"));
        script.then(cancel());
        click("BitBtn1");
        QCOMPARE(bytesOf(dir->file(target)),
                 withBlock(0, "BODY { font-family:; font-size:24px;", "font-style:; line-height:normal;color:#;",
                           "text-decoration:}"));
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList{target});
        QCOMPARE(opened.paths().size(), byDemonstration ? 1 : 0);
        QCOMPARE(script.pending(), 0);
    }

    // Without "_tmf" the demonstration stops at the write: the standard
    // error box, no page opened, the dialog open, the work file still the
    // target.
    void demonstrationWithoutWorkFolder()
    {
        start(false);
        testsupport::OpenRecorder opened;
        QVERIFY(showWithF8());
        testsupport::ModalScript script;
        script.then(standardError());
        click("Button1");
        QCOMPARE(script.shown(), QStringList{QCoreApplication::applicationName() + " | Invalid filename."});
        QCOMPARE(opened.paths(), QStringList());
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList());

        // OK with the save dialog cancelled tries the work file again.
        script.then(cancel()).then(standardError());
        click("BitBtn1");
        QCOMPARE(script.shown().last(), QCoreApplication::applicationName() + " | Invalid filename.");
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
    }

    // Each press takes the current directory afresh.
    void demonstrationFollowsTheCurrentDirectory()
    {
        start();
        testsupport::OpenRecorder opened;
        QVERIFY(showWithF8());
        click("Button1");
        testsupport::DataDir moved;
        QDir(moved.path()).mkdir(QStringLiteral("_tmf"));
        QVERIFY(pick(combo(3), "italic"));
        click("Button1");
        QCOMPARE(bytesOf(dir->file("_tmf/tcssf.css")), untouched());
        QCOMPARE(bytesOf(moved.file("_tmf/tcssf.css")),
                 withBlock(0, "BODY { font-family:; font-size:;", "font-style:italic; line-height:normal;color:#;",
                           "text-decoration:}"));
        QCOMPARE(opened.paths().size(), 2);
        QVERIFY(samePath(opened.paths()[1], moved.file("_tmf/tcss.html")));
    }

    // A failed write: the standard error box, the earlier file whole, the
    // dialog open and the chosen name kept as the target, so that OK with a
    // cancelled save dialog tries it again.
    void failedWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << "kept.css" << true << "Disk full.";
        QTest::newRow("missing folder") << "nowhere/kept.css" << false << "Invalid filename.";
        QTest::newRow("a folder of that name") << "_tmf" << false << "File access denied.";
    }
    void failedWrite()
    {
        QFETCH(QString, name);
        QFETCH(bool, fullDisk);
        QFETCH(QString, text);
        start();
        const QByteArray old = "BODY { color:#000000 }\r\n";
        dir->write("kept.css", old);
        QVERIFY(showWithF8());
        QVERIFY(pick(combo(2), "14"));
        testsupport::ModalScript script;
        script.then(chooseFile(dir->file(name))).then(standardError());
        if (fullDisk)
            faults.failNextWrite();
        click("BitBtn1");
        QCOMPARE(script.shown().value(1), QCoreApplication::applicationName() + " | " + text);
        QCOMPARE(bytesOf(dir->file("kept.css")), old);
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(QFileInfo(mainWindow()->styleSheetDialog()->targetPath()).absoluteFilePath(), dir->file(name));
        QCOMPARE(filesIn(dir->path()), QStringList{"kept.css"});

        script.then(cancel());
        if (!fullDisk)
            script.then(standardError());
        click("BitBtn1");
        if (fullDisk) {
            QCOMPARE(bytesOf(dir->file("kept.css")),
                     withBlock(0, "BODY { font-family:; font-size:14px;", "font-style:; line-height:normal;color:#;",
                               "text-decoration:}"));
            QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
        } else {
            QCOMPARE(script.shown().value(3), QCoreApplication::applicationName() + " | " + text);
            QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        }
        QCOMPARE(script.pending(), 0);
    }

    // A FIFO or a device chosen as the target is refused as Open refuses
    // it, and stays what it was: no file takes its place, no byte goes to
    // it.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
    }
    void notARegularFile()
    {
        QFETCH(QString, kind);
        start();
        const QString path = dir->file(QStringLiteral("target.css"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            // The null device's own numbers, in the test's folder.
            QSKIP("making a device needs root");
        }
        struct stat before;
        QCOMPARE(::lstat(native.constData(), &before), 0);
        QVERIFY(showWithF8());
        testsupport::ModalScript script;
        script.then(chooseFile(path)).then(standardError());
        click("BitBtn1");
        QCOMPARE(script.shown().value(1), QCoreApplication::applicationName() + QStringLiteral(" | Это не обычный файл."));
        QCOMPARE(script.pending(), 0);
        struct stat after;
        QCOMPARE(::lstat(native.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList());
        QVERIFY(QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                == (QStringList{QStringLiteral("_tmf"), QStringLiteral("target.css")}));
    }

    // The real save dialog: a name typed without an extension gets ".css";
    // the name confirmed last is offered again; an existing file is replaced
    // without a question; Escape keeps the earlier target.
    void realSaveDialog()
    {
        start();
        dir->write("other.css", "old\r\n");
        QVERIFY(showWithF8());
        QString offered;
        QString title;
        QStringList filters;
        // Any message box while the file dialog runs (a question before
        // replacing a file) is noted and answered yes.
        QStringList questions;
        QTimer questionWatch;
        connect(&questionWatch, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questions << box->text();
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            }
        });
        questionWatch.start(20);
        // Answers the file dialog as a user does, once it shows: types the
        // name and presses Enter, or presses Escape for a null name.
        auto answer = [&](const QString &typed) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [&, typed, timer] {
                auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!files || !files->isVisible())
                    return;
                timer->stop();
                timer->deleteLater();
                title = files->windowTitle();
                filters = files->nameFilters();
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                offered = name->text();
                if (typed.isNull()) {
                    QTest::keyClick(name, Qt::Key_Escape);
                    return;
                }
                // The dialog goes on reading the folder while the user
                // types, and may put the offered name back into the field
                // or open a list of matching names (which takes Enter for
                // itself): the user looks before pressing Enter, types the
                // name again if it is not there and sends the list away
                // with Escape.
                QAbstractItemView *matches = name->completer()->popup();
                for (int tries = 0; files->isVisible() && tries < 100; ++tries) {
                    if (name->text() != typed)
                        type(name, typed);
                    else if (matches->isVisible())
                        QTest::keyClick(matches, Qt::Key_Escape);
                    else
                        QTest::keyClick(name, Qt::Key_Return);
                    QTest::qWait(20);
                }
            });
            timer->start(20);
        };

        // A whole path: the folder a file dialog starts in is the one the
        // process's file dialogs visited last.
        answer(dir->file("mine"));
        click("BitBtn1");
        QCOMPARE(title, QStringLiteral("Сохранение..."));
        QCOMPARE(filters, QStringList{"Style Sheets (*.css)"});
        QCOMPARE(bytesOf(dir->file("mine.css")), untouched());
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());

        QVERIFY(showWithF8());
        answer(dir->file("other.css"));
        click("BitBtn1");
        QCOMPARE(offered, QStringLiteral("mine.css"));
        QCOMPARE(questions, QStringList());
        QCOMPARE(bytesOf(dir->file("other.css")), untouched());

        QVERIFY(showWithF8());
        QVERIFY(pick(combo(5), "Нет"));
        answer(QString());
        click("BitBtn1");
        QCOMPARE(offered, QStringLiteral("other.css"));
        QCOMPARE(bytesOf(dir->file("other.css")),
                 withBlock(0, "BODY { font-family:; font-size:;", "font-style:; line-height:normal;color:#;",
                           "text-decoration:none}"));
        QCOMPARE(bytesOf(dir->file("mine.css")), untouched());
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(filesIn(dir->path()), QStringList({"mine.css", "other.css"}));
    }
};

QTEST_MAIN(TestStyleSave)
#include "tst_stylesave.moc"
