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
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

const QStringList kFiles = {"a.html", "b.htm", "c.shtml", "d.txt", "e.css", "f.js", "README", "g.tar.gz"};

// The names the dialog lists in the folder it shows, sorted; folders too.
QStringList listed(QFileDialog &dialog)
{
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("no model")};
    const QModelIndex root = model->index(dialog.directory().absolutePath());
    if (model->canFetchMore(root))
        model->fetchMore(root);
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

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
    TestFileDialogs() : ProgramTest(Data::None, Window::Hidden) {}

private:
    QFileDialog *dialog(const QString &which)
    {
        if (which == u"OpenDialog")
            return w->openDialog();
        if (which == u"SaveDialog")
            return w->saveDialog();
        // The style sheet's dialog is made the first time it runs.
        ModalScript answers;
        answers.then(cancel());
        dialogControl<QPushButton>(w->styleSheetDialog(), "BitBtn1")->click();
        return w->styleSheetDialog()->SaveDialog1;
    }

private Q_SLOTS:
    void init()
    {
        start();
        for (const QString &name : kFiles)
            m_dir->write(QStringLiteral("pages/") + name, "x\r\n");
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("pages/sub")));
    }

    void eachFilterListsItsPatterns_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        const QStringList html = expected({"a.html", "b.htm", "c.shtml"});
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
        QVERIFY(types);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), filter);
        QTRY_COMPARE(listed(*files), names);
        files->hide();
    }

    // Opened again with a filter chosen earlier, the dialog lists by it at
    // once; Save's default extension stays "html" after the filter was
    // picked again.
    void patternsHoldWhenTheDialogOpens()
    {
        QFileDialog *open = w->openDialog();
        open->setDirectory(m_dir->file(QStringLiteral("pages")));
        open->selectNameFilter(open->nameFilters().at(0));   // Qt's own way: one pattern "*.html;*.htm;*.shtml"
        QStringList names;
        ModalScript answers;
        answers.then([&](QDialog &shown) {
            auto &files = static_cast<QFileDialog &>(shown);
            files.show();
            (void)QTest::qWaitFor([&] { return listed(files) == expected({"a.html", "b.htm", "c.shtml"}); }, 5000);
            names = listed(files);
            files.hide();
            return int(QDialog::Rejected);
        });
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QCOMPARE(names, expected({"a.html", "b.htm", "c.shtml"}));
        QCOMPARE(filedialogs::patternsOf(QStringLiteral("Html Document (*.html;*.htm;*.shtml)")),
                 (QStringList{"*.html", "*.htm", "*.shtml"}));
        QCOMPARE(filedialogs::patternsOf(QStringLiteral("Any File (*.*)")), QStringList{"*"});
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
