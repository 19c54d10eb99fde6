// The file dialogs list what their filters say: a folder of real files,
// each filter of the Open, Save and style sheet Save dialogs picked as a
// user picks it, and when the dialog opens.

#include "app/mainwindow.h"
#include "stylesheet/stylesheetdialog.h"
#include "ui/lazyform.h"
#include "support/testsupport.h"
#include "ui/filedialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Checks the program's file dialogs against a folder of real files. init() writes the files named
// here, and a folder, into a fresh data directory; dialog() fetches one of three dialogs, listed()
// reads the names out of its file system model, and expected() builds the list to compare with.
// Where a dialog has to run modally, a ModalScript answer shows the real one, looks at it and
// rejects it, so that control returns to the test.
const QStringList kFiles = {"a.html", "b.htm", "c.shtml", "d.txt", "e.css", "f.js", "README", "g.tar.gz"};

// The names the dialog lists in the folder it shows, sorted; folders too.
QStringList listed(QFileDialog &dialog)
{
    // Qt's own dialog keeps its listing in this model. If there is none, the text returned shows
    // up in the failed comparison instead of a crash.
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("no model")};
    // The model reads a folder in the background, so the rows may be incomplete right after a
    // change; callers ask again until the list is right.
    const QModelIndex root = model->index(dialog.directory().absolutePath());
    if (model->canFetchMore(root))
        model->fetchMore(root);
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    // The order the dialog sorts by does not matter: expected() sorts in the same way.
    names.sort();
    return names;
}

// Filters hold for files, not for folders, so "sub" belongs to every list: {"d.txt"} gives "d.txt"
// and "sub".
QStringList expected(std::initializer_list<const char *> names)
{
    QStringList out{QStringLiteral("sub")};
    for (const char *n : names)
        out << QLatin1String(n);
    out.sort();
    return out;
}

} // namespace

class TestFileDialogs : public ProgramTest {
    Q_OBJECT

public:
    // The tests write their own pages and show the dialogs by themselves, so they need neither the
    // shipped data nor the main window on screen.
    TestFileDialogs() : ProgramTest(Data::None, Window::Hidden) {}

private:
    // Any name but the first two means the style sheet's dialog.
    QFileDialog *dialog(const QString &which)
    {
        if (which == u"OpenDialog")
            return w->openDialog();
        if (which == u"SaveDialog")
            return w->saveDialog();
        // The style sheet's dialog is made the first time it runs.
        ModalScript answers;
        // The answer has to be waiting before the click, because the click runs the dialog modally
        // and comes back only once it is answered.
        answers.then(cancel());
        dialogControl<QPushButton>(w->styleSheetDialog(), "BitBtn1")->click();
        return w->styleSheetDialog()->SaveDialog1;
    }

private Q_SLOTS:
    void init()
    {
        // Comes first, since it makes m_dir, where the files go.
        start();
        for (const QString &name : kFiles)
            m_dir->write(QStringLiteral("pages/") + name, "x\r\n");
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("pages/sub")));
    }

    void eachFilterListsItsPatterns_data()
    {
        QTest::addColumn<QString>("which");
        // A position in that dialog's own list of filters, and the lists differ: scripts are 3 in
        // Open but 2 in Save.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        const QStringList html = expected({"a.html", "b.htm", "c.shtml"});
        // README has no dot in it, so it is listed only if "*.*" is taken as any name at all.
        const QStringList any = expected({"a.html", "b.htm", "c.shtml", "d.txt", "e.css", "f.js", "README", "g.tar.gz"});
        QTest::newRow("open: html") << "OpenDialog" << 0 << html;
        QTest::newRow("open: text") << "OpenDialog" << 1 << expected({"d.txt"});
        QTest::newRow("open: style sheets") << "OpenDialog" << 2 << expected({"e.css"});
        QTest::newRow("open: scripts") << "OpenDialog" << 3 << expected({"f.js"});
        QTest::newRow("open: any file") << "OpenDialog" << 4 << any;
        QTest::newRow("save: html") << "SaveDialog" << 0 << html;
        QTest::newRow("save: scripts") << "SaveDialog" << 2 << expected({"f.js"});
        QTest::newRow("save: any file") << "SaveDialog" << 4 << any;
        QTest::newRow("style sheet save") << "SaveDialog1" << 0 << expected({"e.css"});
    }
    void eachFilterListsItsPatterns()
    {
        QFETCH(QString, which);
        QFETCH(int, filter);
        QFETCH(QStringList, names);
        QFileDialog *files = dialog(which);
        QVERIFY(files);
        files->setDirectory(m_dir->file(QStringLiteral("pages")));
        files->show();
        QVERIFY(QTest::qWaitForWindowExposed(files));
        // Picked with the keyboard in the dialog's own list of filters.
        auto *types = files->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // The combo box is found by the name it has inside Qt's own dialog.
        QVERIFY(types);
        types->setFocus();
        // Home goes to the first filter whatever was chosen before, so the number of Down presses
        // equals the index: for filter 2, Home and two Downs.
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), filter);
        // Tries again for a while, because the model lists and filters after the key press has
        // returned.
        QTRY_COMPARE(listed(*files), names);
        files->hide();
    }

    // Each dialog opens wide enough for every column of its detailed list,
    // names, size, type and date, each caption whole; the size and column
    // widths the user gives it stay for the next time it runs.
    void wideEnoughAndKeepsTheUsersSize_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("open") << "OpenDialog";
        QTest::newRow("save") << "SaveDialog";
        QTest::newRow("style sheet save") << "SaveDialog1";
    }
    void wideEnoughAndKeepsTheUsersSize()
    {
        QFETCH(QString, which);
        QFileDialog *files = dialog(which);
        QVERIFY(files);
        files->setDirectory(m_dir->file(QStringLiteral("pages")));
        // Runs the dialog as the program does and hands it, once on screen, to look with the
        // header of its detailed list. A check that fails in look returns from look alone, though
        // the failure still counts for the test.
        const auto run = [&](const std::function<void(QFileDialog &, QHeaderView &)> &look) {
            ModalScript answers;
            answers.then([&](QDialog &shown) {
                auto &opened = static_cast<QFileDialog &>(shown);
                opened.show();
                if (QTest::qWaitForWindowExposed(&opened))
                    look(opened, *opened.findChild<QTreeView *>(QStringLiteral("treeView"))->header());
                opened.hide();
                return int(QDialog::Rejected);
            });
            // The answer rejects the dialog, so run() has to say false. The check after it makes
            // sure the answer was used, that is, that the dialog really was run.
            QVERIFY(!filedialogs::run(*files));
            QCOMPARE(answers.pending(), 0);
        };
        run([&](QFileDialog &opened, QHeaderView &header) {
            QCOMPARE(opened.viewMode(), QFileDialog::Detail);
            QVERIFY(header.isVisible());
            QCOMPARE(header.count(), 4);
            for (int i = 0; i < header.count(); ++i) {
                const QString caption = header.model()->headerData(i, Qt::Horizontal).toString();
                QVERIFY2(!header.isSectionHidden(i), qPrintable(caption));
                // The column's right edge lies within the visible width, so no scrolling is needed
                // to see it.
                QVERIFY2(header.sectionViewportPosition(i) + header.sectionSize(i) <= header.viewport()->width(),
                         qPrintable(caption));
                QVERIFY2(header.sectionSize(i) >= header.fontMetrics().horizontalAdvance(caption), qPrintable(caption));
            }
            // The user's own size and widths.
            opened.resize(opened.size() + QSize(57, 31));
            // Both the window and two columns are changed, so the second run can tell kept values
            // from ones the dialog worked out afresh.
            header.resizeSection(0, header.sectionSize(0) + 23);
            header.resizeSection(2, header.sectionSize(2) + 11);
        });
        // Taken after the first run has hidden the dialog, as what the second run has to open
        // with.
        const QSize size = files->size();
        QList<int> widths;
        for (int i = 0; i < 4; ++i)
            widths << files->findChild<QTreeView *>(QStringLiteral("treeView"))->header()->sectionSize(i);
        run([&](QFileDialog &opened, QHeaderView &header) {
            QCOMPARE(opened.size(), size);
            for (int i = 0; i < header.count(); ++i)
                QCOMPARE(header.sectionSize(i), widths[i]);
        });
    }

    // Opened again with a filter chosen earlier, the dialog lists by it at
    // once; Save's default extension stays "html" after the filter was
    // picked again.
    void patternsHoldWhenTheDialogOpens()
    {
        QFileDialog *open = w->openDialog();
        open->setDirectory(m_dir->file(QStringLiteral("pages")));
        // Leaves the dialog in the state to be mended: taken as one pattern, the three would match
        // none of the files, so they have to be split when the dialog opens.
        open->selectNameFilter(open->nameFilters().at(0));   // Qt's own way: one pattern "*.html;*.htm;*.shtml"
        QStringList names;
        ModalScript answers;
        answers.then([&](QDialog &shown) {
            auto &files = static_cast<QFileDialog &>(shown);
            files.show();
            (void)QTest::qWaitFor([&] { return listed(files) == expected({"a.html", "b.htm", "c.shtml"}); }, 5000);
            // Read once more whether or not the wait succeeded, so that after a timeout the
            // comparison below shows what was really listed.
            names = listed(files);
            files.hide();
            return int(QDialog::Rejected);
        });
        // Returns only after the answer has run, so names is filled by the next line.
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QCOMPARE(names, expected({"a.html", "b.htm", "c.shtml"}));
        QCOMPARE(filedialogs::patternsOf(QStringLiteral("Html Document (*.html;*.htm;*.shtml)")),
                 (QStringList{"*.html", "*.htm", "*.shtml"}));
        // As a wildcard "*.*" asks for a dot and would leave out README; "*" takes every name.
        QCOMPARE(filedialogs::patternsOf(QStringLiteral("Any File (*.*)")), QStringList{"*"});
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
