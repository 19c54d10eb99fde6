// The pane's document replaced whole: what the pane shows after, and the
// old page's document gone with nothing of the window left pointing into
// it (the sanitizer build runs this too).

#include "editor/editorpane.h"
#include "editor/panedocument.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

QString lines(int count, const QString &word)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += word + QString::number(i) + u'\n';
    return text;
}

} // namespace

class TestPaneDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A large page gives way to New's small one and then to a large one
    // again: the pane shows each whole, and each old document goes, on
    // another thread, once it is no one's.
    void largePagesGoOnAThreadOfTheirOwn_data()
    {
        QTest::addColumn<int>("oldLines");
        QTest::newRow("small") << 40;
        QTest::newRow("large") << 120000;
    }
    void largePagesGoOnAThreadOfTheirOwn()
    {
        QFETCH(int, oldLines);
        EditorPane pane;
        pane.resize(400, 300);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QString old = lines(oldLines, QStringLiteral("старая строка "));
        pane.setPlainText(old);
        QTextDocument *before = pane.document();
        QPointer<QTextDocument> watch(before);
        // What the window keeps into the page: the caret, a mark over it,
        // a cursor of its own.
        QTextCursor kept(before);
        kept.setPosition(old.size() / 2);
        QTextEdit::ExtraSelection mark;
        mark.cursor = kept;
        mark.cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        pane.setExtraSelections({mark});
        panedocument::replaceWithText(pane, QStringLiteral("<html>\nновая\n"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("<html>\nновая\n"));
        QVERIFY(pane.extraSelections().isEmpty());
        // A page of a few screens is cleared in place, as ever.
        if (oldLines < 1000) {
            QCOMPARE(pane.document(), before);
        } else {
            QVERIFY(pane.document() != before);
            QVERIFY(kept.isNull());
            QTRY_VERIFY(!watch);
        }
        const QString again = lines(1000, QStringLiteral("line "));
        panedocument::replaceWithText(pane, again);
        QCOMPARE(pane.toPlainText(), again);
        QCOMPARE(pane.document()->findBlockByNumber(999).text(), QStringLiteral("line 999"));
        pane.moveCursor(QTextCursor::End);
        QTest::keyClicks(&pane, QStringLiteral("end"));
        QVERIFY(pane.toPlainText().endsWith(QStringLiteral("\nend")));
    }
};

QTEST_MAIN(TestPaneDocument)
#include "tst_panedocument.moc"
