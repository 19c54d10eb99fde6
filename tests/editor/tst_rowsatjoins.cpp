// The screen rows of a long line opened from a file, held in pieces (see
// editor/pagetext/pagetext.h), against the same line laid out whole with
// QTextLayout at the pane's width in the pane's font: a row ends elsewhere
// than the whole line's would only at a join, and no join ends a row inside
// a word or a number.

#include "app/mainwindow.h"
#include "bench/cutrows.h"
#include "bench/pages.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "platform/cp1251.h"
#include "support/testsupport.h"

#include <QTextBlock>
#include <QtTest>

using namespace testsupport;

class TestRowsAtJoins : public ProgramTest {
    Q_OBJECT

private Q_SLOTS:
    void rowsEndAsTheWholeLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("windowWidth");
        const QList<std::pair<const char *, QString>> lines{
            {"a minified style sheet", bench::minifiedStyleSheet(120'000)},
            {"a minified script", bench::minifiedScript(120'000)},
            {"the bench's minified page", cp1251::decodeLines(bench::longLinePage(120'000)).trimmed()},
        };
        for (const auto &[name, line] : lines) {
            for (const int width : {1000, 640})
                QTest::addRow("%s, %d px", name, width) << line << width;
        }
    }
    void rowsEndAsTheWholeLine()
    {
        QFETCH(QString, line);
        QFETCH(int, windowWidth);
        w->resize(windowWidth, 700);
        m_dir->write(QStringLiteral("min.html"), (QStringLiteral("<style>\n") + line + QStringLiteral("\n</style>\n")).toUtf8());
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("min.html"))));
        w->control<QAction>(QStringLiteral("Action1"))->trigger();
        QCOMPARE(answers.pending(), 0);
        QTRY_VERIFY(!w->isOpening());
        EditorPane *pane = w->RichEdit1;
        const QTextBlock first = pane->document()->findBlockByNumber(1);
        QCOMPARE(first.text(), line.left(first.text().size()));

        const bench::RowCuts cuts = bench::rowCutsOfLine(*pane, first);
        qInfo("%s", qPrintable(bench::describe(cuts)));
        QVERIFY(cuts.joins >= int(line.size() / pagetext::kPieceLength));
        QVERIFY(cuts.rows >= cuts.wholeRows);
        // Inside a piece the pane wraps as the whole line does: a row ends
        // early only where a piece ends...
        for (const qsizetype end : cuts.earlyEnds + cuts.laterEnds)
            QVERIFY2(cuts.joinsAt.contains(end), qPrintable(QStringLiteral("a row ends out of place at %1").arg(end)));
        // ...and there after a blank or a bracket, never inside a word.
        QCOMPARE(cuts.insideWords, 0);
        // The rows of the first piece are the whole line's.
        QVERIFY(cuts.sameStarts >= first.layout()->lineCount());
    }
};

QTEST_MAIN(TestRowsAtJoins)
#include "tst_rowsatjoins.moc"
