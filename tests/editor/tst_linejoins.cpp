// A 1 MB line opened from a file is held in pieces joined (see
// editor/pagetext/pagetext.h), and behaves in the pane as one line: the
// keys, the mouse, the clipboard, undo and redo at and around a join, the bytes
// saved in each encoding, and the journal's and Preview's copies.

#include "app/mainwindow.h"
#include "editor/documentcopy.h"
#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"
#include "editor/previewcopy.h"
#include "platform/cp1251.h"
#include "platform/textcodec.h"
#include "snippets/snippetstore.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QThread>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace testsupport;

namespace {

// The long line: a word cut by the first join ("xyz" ends the first piece,
// "uvw" starts the second), then words up to a megabyte. Before the word
// nothing a piece would rather end after (a blank, a bracket), so the cut
// falls inside it, at the piece's full length.
QString longLine()
{
    QString line = QString(pagetext::kPieceLength - 4, u'a') + QStringLiteral("=xyzuvw q");
    const QString words = QStringLiteral(" <b>слово</b> word, другое");
    while (line.size() < 1'000'000)
        line += words;
    return line;
}

const QString kFirstLine = QStringLiteral("<html><head></head>");
const QString kLastLine = QStringLiteral("<p>end</p>");

QString pageText()
{
    return kFirstLine + u'\n' + longLine() + u'\n' + kLastLine;
}

// Each block's text and mark: what undo must give back exactly.
QList<QPair<QString, bool>> shapeOf(const QTextDocument &doc)
{
    QList<QPair<QString, bool>> shape;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        shape.append({block.text(), pagetext::continuesLine(block)});
    return shape;
}

QString userText(const QTextDocument &doc)
{
    return pagetext::textBetween(doc, 0, doc.characterCount() - 1);
}

// A document position as the user counts it: joins are no characters.
int userOffset(const QTextDocument &doc, int position)
{
    return int(PageText(doc).toText(position));
}

// The invariant every edit keeps: no block longer than the longest piece,
// and a line of the text for every block that does not continue one.
bool joinsHold(const QTextDocument &doc, const QString &text)
{
    int lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 > pagetext::kLongestPiece)
            return false;
        lines += pagetext::continuesLine(block) ? 0 : 1;
    }
    return lines == text.count(u'\n') + 1 && userText(doc) == text;
}

QKeySequence keys(std::initializer_list<QKeyCombination> combinations)
{
    std::vector<QKeyCombination> k(combinations);
    k.resize(4, QKeyCombination::fromCombined(0));
    return QKeySequence(k[0], k[1], k[2], k[3]);
}

} // namespace

class TestLineJoins : public ProgramTest {
    Q_OBJECT

    EditorPane *pane() const { return w->RichEdit1; }
    QTextDocument *doc() const { return pane()->document(); }
    void trigger(const char *name) { w->control<QAction>(QLatin1String(name))->trigger(); }

    void open(const QByteArray &bytes)
    {
        m_dir->write(QStringLiteral("long.html"), bytes);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(QStringLiteral("long.html"))));
        trigger("Action1");
        QCOMPARE(answers.pending(), 0);
    }

    // The user's offset of the first join (between "xyz" and "uvw").
    int joinOffset() const { return kFirstLine.size() + 1 + pagetext::kPieceLength; }

    void placeCaret(int userPlace, bool beforeJoin)
    {
        QTextCursor cursor(doc());
        int position = userPlace;
        const PageText page(*doc());
        for (const int join : page.separators()) {
            if (join < position || (join == position && !beforeJoin))
                ++position;
        }
        cursor.setPosition(position);
        pane()->setTextCursor(cursor);
    }

    void press(const QKeySequence &sequence)
    {
        for (int k = 0; k < sequence.count(); ++k)
            QTest::keyClick(pane(), sequence[k].key(), sequence[k].keyboardModifiers());
    }

private Q_SLOTS:
    void openedInPieces()
    {
        open(pageText().toUtf8());
        QCOMPARE(userText(*doc()), pageText());
        QVERIFY(joinsHold(*doc(), pageText()));
        QVERIFY(doc()->blockCount() > 1'000'000 / pagetext::kPieceLength);
        QCOMPARE(doc()->findBlockByNumber(1).length() - 1, pagetext::kPieceLength);
        QVERIFY(pagetext::continuesLine(doc()->findBlockByNumber(2)));
        QVERIFY(!pagetext::continuesLine(doc()->lastBlock()));
        // As setPlainText() leaves a page: the caret at the start, nothing
        // to undo, not modified.
        QCOMPARE(pane()->textCursor().position(), 0);
        QVERIFY(!doc()->isUndoAvailable());
        QVERIFY(!doc()->isModified());
    }

    void keysAtAJoin_data()
    {
        QTest::addColumn<int>("start");         // the caret's place, from the join
        QTest::addColumn<bool>("beforeJoin");   // at the end of the piece before it
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("caret");         // where it goes, from the join
        QTest::addColumn<QString>("around");    // the text around the join after
        QTest::addColumn<QString>("copied");    // the clipboard after (Ctrl+C if nothing was cut)

        const QString same = QStringLiteral("a=xyzuvw q");
        const auto row = [&](const char *name, int start, const QKeySequence &k, int caret, const QString &around,
                             const QString &copied = QString()) {
            if (start != 0) {
                QTest::addRow("%s", name) << start << true << k << caret << around << copied;
                return;
            }
            for (const bool before : {true, false})
                QTest::addRow("%s, caret %s the join", name, before ? "before" : "after")
                    << start << before << k << caret << around << copied;
        };
        row("Right", 0, keys({Qt::Key_Right}), 1, same);
        row("Left", 0, keys({Qt::Key_Left}), -1, same);
        row("Right, Left", 0, keys({Qt::Key_Right, Qt::Key_Left}), 0, same);
        row("Backspace", 0, keys({Qt::Key_Backspace}), -1, QStringLiteral("a=xyuvw q"));
        row("Delete", 0, keys({Qt::Key_Delete}), 0, QStringLiteral("a=xyzvw q"));
        row("a letter", 0, keys({Qt::Key_K}), 1, QStringLiteral("a=xyzkuvw q"));
        row("Enter", 0, keys({Qt::Key_Return}), 1, QStringLiteral("a=xyz\nuvw q"));
        row("Shift+Right", 0, keys({Qt::SHIFT | Qt::Key_Right}), 1, same, QStringLiteral("u"));
        row("Shift+Left", 0, keys({Qt::SHIFT | Qt::Key_Left}), -1, same, QStringLiteral("z"));
        row("Shift+Left, Shift+Right, Shift+Right", 0,
            keys({Qt::SHIFT | Qt::Key_Left, Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right}), 1, same,
            QStringLiteral("u"));
        row("a selection across cut", -2,
            keys({Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right,
                  Qt::CTRL | Qt::Key_X}),
            -2, QStringLiteral("a=xvw q"), QStringLiteral("yzu"));
        row("a selection across typed over", -1,
            keys({Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right, Qt::Key_K}), 0, QStringLiteral("a=xykvw q"));
        row("Ctrl+Right over a word cut by the join", -3, keys({Qt::CTRL | Qt::Key_Right}), 4, same);
        row("Ctrl+Left over a word cut by the join", 4, keys({Qt::CTRL | Qt::Key_Left}), -3, same);
        row("Ctrl+Shift+Right", -3, keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Right}), 4, same,
            QStringLiteral("xyzuvw "));
        row("Ctrl+Backspace", 3, keys({Qt::CTRL | Qt::Key_Backspace}), -3, QStringLiteral("a= q"));
        row("Ctrl+Delete", -3, keys({Qt::CTRL | Qt::Key_Delete}), -3, QStringLiteral("a=q"));
        // The join ends a displayed line, as a wrap does.
        row("End", -3, keys({Qt::Key_End}), 0, same);
        row("Home", 2, keys({Qt::Key_Home}), 0, same);
    }
    void keysAtAJoin()
    {
        QFETCH(int, start);
        QFETCH(bool, beforeJoin);
        QFETCH(QKeySequence, keys);
        QFETCH(int, caret);
        QFETCH(QString, around);
        QFETCH(QString, copied);
        open(pageText().toUtf8());
        const auto before = shapeOf(*doc());
        const int join = joinOffset();
        placeCaret(join + start, beforeJoin);
        QGuiApplication::clipboard()->clear();
        press(keys);
        QString expected = pageText();
        expected.replace(join - 5, 10, around);
        QCOMPARE(userText(*doc()).mid(join - 5, around.size()), around);
        QVERIFY(joinsHold(*doc(), expected));
        QCOMPARE(userOffset(*doc(), pane()->textCursor().position()) - join, caret);
        if (!copied.isEmpty()) {
            if (pane()->textCursor().hasSelection())
                QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        }
        if (expected == pageText())
            return;
        // Undo gives back the page exactly, joins and all; redo the edit.
        const auto after = shapeOf(*doc());
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shapeOf(*doc()), before);
        QTest::keyClick(pane(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(shapeOf(*doc()), after);
    }

    // A selection that starts at a block's start and ends in a later block:
    // the toolkit gives the block left after removing it the format of the
    // block the selection ended in, which would join the long line onto the
    // first line, or cut it from its own start. Every way the user removes
    // or replaces a selection keeps the line's marks; undo and redo give
    // back each shape.
    void selectionFromABlockStart_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("fromBeforeJoin");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("inserted");
        const int lineStart = kFirstLine.size() + 1;
        const int join = joinOffset();
        const int lastLine = int(pageText().size()) - kLastLine.size();
        const struct {
            const char *name;
            int from;
            bool beforeJoin;
            int to;
        } selections[] = {
            {"the long line's start into its second piece", lineStart, true, join + 3},
            {"a join into the last line", join, false, lastLine + 3},
        };
        const struct {
            const char *name;
            const char *how;
            QString inserted;
        } edits[] = {
            {"Delete", "delete", QString()},
            {"Backspace", "backspace", QString()},
            {"a letter typed", "type", QStringLiteral("k")},
            {"Ctrl+X", "cut key", QString()},
            {"the Cut command", "cut command", QString()},
            {"a paste", "paste", QStringLiteral("p\nq")},
            {"a snippet", "snippet", QString()},
        };
        for (const auto &selection : selections) {
            for (const auto &edit : edits)
                QTest::addRow("%s, %s", selection.name, edit.name)
                    << selection.from << selection.beforeJoin << selection.to << QString::fromLatin1(edit.how)
                    << edit.inserted;
        }
    }
    void selectionFromABlockStart()
    {
        QFETCH(int, from);
        QFETCH(bool, fromBeforeJoin);
        QFETCH(int, to);
        QFETCH(QString, how);
        QFETCH(QString, inserted);
        open(pageText().toUtf8());
        const auto before = shapeOf(*doc());
        placeCaret(to, true);
        const int end = pane()->textCursor().position();
        placeCaret(from, fromBeforeJoin);
        QTextCursor cursor = pane()->textCursor();
        QVERIFY(cursor.atBlockStart());
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        pane()->setTextCursor(cursor);
        const QString selected = pageText().mid(from, to - from);
        QCOMPARE(pagetext::textBetween(*doc(), cursor.selectionStart(), cursor.selectionEnd()), selected);
        if (how == QLatin1String("delete"))
            QTest::keyClick(pane(), Qt::Key_Delete);
        else if (how == QLatin1String("backspace"))
            QTest::keyClick(pane(), Qt::Key_Backspace);
        else if (how == QLatin1String("type"))
            QTest::keyClicks(pane(), inserted);
        else if (how == QLatin1String("cut key"))
            QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier);
        else if (how == QLatin1String("cut command"))
            trigger("EditCut1");
        else if (how == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(inserted);
            QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
        } else {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            pane()->setFocus();
            w->snippetStore()->ensureControls();
            inserted = w->snippetStore()->templateText(QStringLiteral("Edit4"));
            trigger("but4");
        }
        if (how.startsWith(QLatin1String("cut")))
            QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        const QString expected = QString(pageText()).replace(from, to - from, inserted);
        QVERIFY(joinsHold(*doc(), expected));
        const auto after = shapeOf(*doc());
        doc()->undo();
        QCOMPARE(shapeOf(*doc()), before);
        doc()->redo();
        QCOMPARE(shapeOf(*doc()), after);
    }

    // Edits of every kind at random places, at and around joins, on a page
    // with two long lines: after each the pane holds what a plain string
    // given the same edits holds, no block is too long, and every line
    // that is not a piece starts a block; undoing everything gives back the
    // page as opened, joins and all, redoing everything the edited one, and
    // Save writes its bytes; undo and redo on the way go back and forth
    // among the texts the edits made. The same seeds every run, so the test passes
    // or fails alike each time; TARM_JOIN_SEED=N runs seed N alone, and
    // TARM_JOIN_SEED=random a new one (printed), for a search of more.
    void randomEditsKeepTheText_data()
    {
        QTest::addColumn<quint32>("seed");
        const QString asked = qEnvironmentVariable("TARM_JOIN_SEED");
        if (asked == QLatin1String("random")) {
            const quint32 seed = QRandomGenerator::global()->generate();
            QTest::addRow("seed %u", seed) << seed;
        } else if (!asked.isEmpty()) {
            QTest::addRow("seed %s", qPrintable(asked)) << asked.toUInt();
        } else {
            // Among the seeds of the runs that found the faults mended here.
            for (const quint32 seed : {2108874616u, 2903830332u, 1381289612u, 3420666995u, 1775992356u,
                                       955215905u, 740983838u, 2538874198u, 1083049381u, 4220306554u,
                                       3306002880u, 408242949u})
                QTest::addRow("seed %u", seed) << seed;
        }
    }
    void randomEditsKeepTheText()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const auto line = [&](int length) {
            QString text;
            const QString words[] = {QStringLiteral("<b>"), QStringLiteral("слово "), QStringLiteral("word "),
                                     QStringLiteral("x"), QStringLiteral("ёж;")};
            while (text.size() < length)
                text += words[random.bounded(5)];
            return text;
        };
        QString model = kFirstLine + u'\n' + line(6 * pagetext::kPieceLength) + u'\n'
            + line(5 * pagetext::kPieceLength) + u'\n' + kLastLine;
        open(cp1251::encode(model));
        QVERIFY(joinsHold(*doc(), model));
        const auto opened = shapeOf(*doc());
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The texts the edits made, for undo and redo: the toolkit merges
        // typing into one step, so an undo goes back to one of them.
        QStringList history{model};
        qsizetype at = 0;
        const auto goneTo = [&](bool back) {
            const QString now = userText(*doc());
            qsizetype k = at;
            while (k >= 0 && k < history.size() && history[k] != now)
                k += back ? -1 : 1;
            if (k < 0 || k >= history.size())
                return false;
            at = k;
            model = now;
            return true;
        };
        for (int step = 0; step < 300; ++step) {
            // Block starts, where the toolkit's rules differ most: joins and
            // line starts.
            QList<int> starts;
            for (QTextBlock block = doc()->begin().next(); block.isValid(); block = block.next())
                starts.append(userOffset(*doc(), block.position()));
            const auto place = [&] {
                return !starts.isEmpty() && random.bounded(3) == 0 ? starts[random.bounded(int(starts.size()))]
                                              : random.bounded(int(model.size()) + 1);
            };
            const int a = place();
            const int b = random.bounded(3) == 0 ? place()
                                                 : std::clamp(a + random.bounded(-20, 21), 0, int(model.size()));
            placeCaret(b, random.bounded(2) == 0);
            const int anchor = pane()->textCursor().position();
            placeCaret(a, random.bounded(2) == 0);
            QTextCursor cursor = pane()->textCursor();
            if (random.bounded(3) != 0) {
                cursor.setPosition(anchor, QTextCursor::KeepAnchor);
                pane()->setTextCursor(cursor);
            }
            const int from = userOffset(*doc(), pane()->textCursor().selectionStart());
            const int to = userOffset(*doc(), pane()->textCursor().selectionEnd());
            const bool selected = from != to;
            QString what;
            switch (random.bounded(9)) {
            case 0:
                what = QStringLiteral("a letter");
                QTest::keyClick(pane(), Qt::Key_K);
                model.replace(from, to - from, u'k');
                break;
            case 1:
                what = QStringLiteral("Enter");
                QTest::keyClick(pane(), Qt::Key_Return);
                model.replace(from, to - from, u'\n');
                break;
            case 2:
                what = QStringLiteral("Backspace");
                QTest::keyClick(pane(), Qt::Key_Backspace);
                if (selected)
                    model.remove(from, to - from);
                else if (from > 0)
                    model.remove(from - 1, 1);
                break;
            case 3:
                what = QStringLiteral("Delete");
                QTest::keyClick(pane(), Qt::Key_Delete);
                if (selected)
                    model.remove(from, to - from);
                else if (from < model.size())
                    model.remove(from, 1);
                break;
            case 4: {
                what = QStringLiteral("a paste");
                const QString pasted = random.bounded(4) == 0 ? line(5 * pagetext::kPieceLength)
                                                             : QStringLiteral("p\nq");
                clipboard->setText(pasted);
                QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
                model.replace(from, to - from, pasted);
                break;
            }
            case 5:
                what = QStringLiteral("Ctrl+X");
                clipboard->setText(QStringLiteral("before"));
                QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier);
                if (selected) {
                    QCOMPARE(clipboard->text(), model.mid(from, to - from));
                    model.remove(from, to - from);
                }
                break;
            case 6:
                what = QStringLiteral("Ctrl+C");
                QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
                if (selected)
                    QCOMPARE(clipboard->text(), model.mid(from, to - from));
                break;
            case 7:
                what = QStringLiteral("Ctrl+Z");
                QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
                QVERIFY2(goneTo(true), qPrintable(QStringLiteral("step %1: undo, seed %2").arg(step).arg(seed)));
                break;
            default:
                what = QStringLiteral("Ctrl+Y");
                QTest::keyClick(pane(), Qt::Key_Y, Qt::ControlModifier);
                QVERIFY2(goneTo(false), qPrintable(QStringLiteral("step %1: redo, seed %2").arg(step).arg(seed)));
                break;
            }
            // A new step, even one that left the text as it was (a paste of
            // the text selected), ends what redo could bring back.
            const bool undoOrRedo = what == QLatin1String("Ctrl+Z") || what == QLatin1String("Ctrl+Y");
            if (!undoOrRedo && !doc()->isRedoAvailable())
                history.resize(at + 1);
            if (model != history[at]) {
                history.resize(at + 1);
                history.append(model);
                ++at;
            }
            QVERIFY2(joinsHold(*doc(), model), qPrintable(QStringLiteral("step %1: %2 on [%3, %4), seed %5")
                                                               .arg(step).arg(what).arg(from).arg(to).arg(seed)));
        }
        // Up to the last text the edits made, past any steps undone at the
        // end.
        while (doc()->isRedoAvailable())
            doc()->redo();
        model = history.last();
        QVERIFY2(joinsHold(*doc(), model), qPrintable(QStringLiteral("redone, seed %1").arg(seed)));
        const auto edited = shapeOf(*doc());
        while (doc()->isUndoAvailable())
            doc()->undo();
        QVERIFY2(shapeOf(*doc()) == opened, qPrintable(QStringLiteral("seed %1").arg(seed)));
        while (doc()->isRedoAvailable())
            doc()->redo();
        QVERIFY2(shapeOf(*doc()) == edited, qPrintable(QStringLiteral("seed %1").arg(seed)));
        // The file's own LF line ends, its last line without one as it was.
        trigger("save");
        QCOMPARE(m_dir->read(QStringLiteral("long.html")), cp1251::encode(model));
    }

    // A letter typed at the join and the page saved: the bytes are the
    // page's with the letter, no line end at the join, in the page's own
    // encoding.
    void savedBytes_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("Windows-1251") << int(textcodec::Encoding::Windows1251);
        QTest::newRow("UTF-8") << int(textcodec::Encoding::Utf8);
        QTest::newRow("UTF-16 LE") << int(textcodec::Encoding::Utf16Le);
    }
    void savedBytes()
    {
        QFETCH(int, encoding);
        const auto bytesOf = [&](const QString &text) {
            const QString lines = QString(text).replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            switch (textcodec::Encoding(encoding)) {
            case textcodec::Encoding::Utf8:
                return lines.toUtf8();
            case textcodec::Encoding::Utf16Le: {
                QByteArray out("\xFF\xFE");
                for (const QChar c : lines)
                    out += QByteArray(1, char(c.unicode() & 0xFF)) + char(c.unicode() >> 8);
                return out;
            }
            default:
                return cp1251::encode(lines);
            }
        };
        QString text = pageText();
        open(bytesOf(text));
        placeCaret(joinOffset(), encoding == int(textcodec::Encoding::Utf8));
        QTest::keyClick(pane(), Qt::Key_K);
        trigger("save");
        text.insert(joinOffset(), u'k');
        QCOMPARE(m_dir->read(QStringLiteral("long.html")), bytesOf(text));
    }

    // A character Windows-1251 cannot hold is written as its place needs,
    // though a join cuts the tag that opens the place: an escape in a
    // script whose <script> the first join cuts, a reference after it.
    void unwritableInAScriptCutByAJoin()
    {
        QString line = QString(pagetext::kPieceLength - 4, u'a') + QStringLiteral("<script>var s='✓';</script>✓");
        while (line.size() <= pagetext::kLongestPiece)
            line += QStringLiteral(" <b>жирный</b>");
        open(cp1251::encode(QStringLiteral("<p>\r\n")));
        pane()->selectAll();
        QTest::keyClick(pane(), Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(line);
        QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(doc()->blockCount() > 2);
        QCOMPARE(doc()->firstBlock().text().right(4), QStringLiteral("<scr"));
        trigger("save");
        // The encoder writes a reference in markup.
        QByteArray expected = cp1251::encode(line) + "\r\n";
        QVERIFY(expected.contains("</script>&#10003;"));
        expected.replace("var s='&#10003;'", "var s='\\u2713'");
        QCOMPARE(m_dir->read(QStringLiteral("long.html")), expected);
    }

    // Save As in another encoding rewrites the page's declaration, though
    // a join has come to cut it.
    void declarationCutByAJoin()
    {
        QString line = QString(4071, u'a') + QStringLiteral("<meta charset=windows-1251>ж");
        while (line.size() <= pagetext::kLongestPiece)
            line += QStringLiteral(" <b>жирный</b>");
        open(cp1251::encode(line + QStringLiteral("\r\n")));
        // Open ends the first piece after the blank in the tag; the join is
        // put in "windows-1251" by hand, and twelve characters go out
        // before it, so the declaration is no longer where the file had it.
        QVERIFY(doc()->firstBlock().text().endsWith(QStringLiteral("<meta ")));
        setJoinedText(*doc(), QString(line).insert(pagetext::kPieceLength, kJoin));
        QTextCursor cursor(doc());
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QVERIFY(doc()->firstBlock().text().endsWith(QStringLiteral("charset=windows-125")));
        ModalScript answers;
        answers.then([&](QDialog &dialog) {
            auto *box = dialog.findChild<QComboBox *>(QStringLiteral("EncodingBox"));
            if (!box)
                return int(QDialog::Rejected);
            box->setCurrentIndex(box->findText(QStringLiteral("UTF-8")));
            return chooseFile(m_dir->file(QStringLiteral("utf8.html")))(dialog);
        });
        trigger("savepage");
        QCOMPARE(answers.pending(), 0);
        const QString saved = line.mid(12).replace(QStringLiteral("windows-1251"), QStringLiteral("utf-8"));
        QCOMPARE(m_dir->read(QStringLiteral("utf8.html")), (saved + QStringLiteral("\r\n")).toUtf8());
    }

    // Pasted text, and text put in through a cursor as snippets and
    // replacing do, at a join: its line breaks start lines, its long lines
    // go in pieces, and one undo takes it all back.
    void insertions_data()
    {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("paste");
        const QString longer = QString(3 * pagetext::kLongestPiece, u'ж');
        for (const bool paste : {true, false}) {
            const char *how = paste ? "pasted" : "through a cursor";
            QTest::addRow("a line break, %s", how) << QStringLiteral("p\nq") << paste;
            QTest::addRow("long lines, %s", how) << QStringLiteral("p\n") + longer + u'\n' + longer << paste;
            QTest::addRow("a long line, %s", how) << longer << paste;
        }
    }
    void insertions()
    {
        QFETCH(QString, inserted);
        QFETCH(bool, paste);
        open(pageText().toUtf8());
        const auto before = shapeOf(*doc());
        placeCaret(joinOffset() + 1, false);
        if (paste) {
            QGuiApplication::clipboard()->setText(inserted);
            QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTextCursor cursor = pane()->textCursor();
            cursor.insertText(inserted);
        }
        QString expected = QString(pageText()).insert(joinOffset() + 1, inserted);
        int steps = 1;
        if (!paste && !inserted.contains(u'\n')) {
            // Text with no line break put in through a cursor is a lone
            // command of the toolkit's, which nothing can join: its block is
            // cut at the next key typed in it, in that key's step.
            QTest::keyClick(pane(), Qt::Key_K);
            expected.insert(joinOffset() + 1 + inserted.size(), u'k');
            steps = 2;
        }
        QVERIFY(joinsHold(*doc(), expected));
        for (int k = 0; k < steps; ++k)
            doc()->undo();
        QCOMPARE(shapeOf(*doc()), before);
    }

    // A block that typing or joining two lines makes longer than the
    // longest piece is cut, in the key's own undo step.
    void longBlocksCut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("second");   // the line after the first
        QTest::newRow("typing") << int(Qt::Key_K) << QStringLiteral("short");
        QTest::newRow("Delete joins two long lines") << int(Qt::Key_Delete) << QString(1000, u'b');
    }
    void longBlocksCut()
    {
        QFETCH(int, key);
        QFETCH(QString, second);
        const QString text = QString(pagetext::kLongestPiece, u'a') + u'\n' + second;
        open(text.toUtf8());
        QCOMPARE(doc()->blockCount(), 2);
        const auto before = shapeOf(*doc());
        placeCaret(pagetext::kLongestPiece, true);
        QTest::keyClick(pane(), Qt::Key(key));
        QString expected = text;
        if (key == Qt::Key_Delete)
            expected.remove(pagetext::kLongestPiece, 1);
        else
            expected.insert(pagetext::kLongestPiece, u'k');
        QVERIFY(joinsHold(*doc(), expected));
        QVERIFY(doc()->blockCount() > 2);
        QTest::keyClick(pane(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shapeOf(*doc()), before);
    }

    // A piece whose every character is deleted leaves an empty block
    // between two joins: still one caret place, stepped over by one key.
    void emptiedPiece()
    {
        open(pageText().toUtf8());
        const QTextBlock second = doc()->findBlockByNumber(2);
        QTextCursor cursor(doc());
        cursor.setPosition(second.position());
        cursor.setPosition(second.position() + second.length() - 1, QTextCursor::KeepAnchor);
        pane()->setTextCursor(cursor);
        QTest::keyClick(pane(), Qt::Key_Delete);
        // The second piece ends after the last blank or one of ;,{}()[]>
        // within the piece's full length, and there is one in every 1024
        // characters of the words.
        static const QRegularExpression pieceEnds(QStringLiteral("[ \t;,{}()\\[\\]>]"));
        const int secondEnd = int(pageText().lastIndexOf(pieceEnds, joinOffset() + pagetext::kPieceLength - 1)) + 1;
        QVERIFY(secondEnd > joinOffset() + pagetext::kPieceLength - pagetext::kCutReach);
        QString expected = pageText();
        expected.remove(joinOffset(), secondEnd - joinOffset());
        QCOMPARE(userText(*doc()), expected);
        placeCaret(joinOffset(), true);
        QTest::keyClick(pane(), Qt::Key_Right);
        QCOMPARE(userOffset(*doc(), pane()->textCursor().position()), joinOffset() + 1);
        QTest::keyClick(pane(), Qt::Key_Left);
        QTest::keyClick(pane(), Qt::Key_Left);
        QCOMPARE(userOffset(*doc(), pane()->textCursor().position()), joinOffset() - 1);
        placeCaret(joinOffset(), false);
        QTest::keyClick(pane(), Qt::Key_Backspace);
        QCOMPARE(userText(*doc()), expected.remove(joinOffset() - 1, 1));
    }

    // A document filled on a thread of its own, as a loader does, and then
    // shown: its joins are kept from the pane's first key on.
    void documentFilledOnAnotherThread()
    {
        auto *filled = new QTextDocument;
        QThread worker;
        worker.start();
        filled->moveToThread(&worker);
        QThread *here = QThread::currentThread();
        QMetaObject::invokeMethod(
            filled,
            [&] {
                pagetext::fill(*filled, pageText());
                filled->moveToThread(here);
            },
            Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        filled->setDocumentLayout(new QPlainTextDocumentLayout(filled));
        EditorPane shown;
        filled->setParent(&shown);
        shown.setDocument(filled);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(joinsHold(*filled, pageText()));
        const auto before = shapeOf(*filled);
        QTextCursor cursor(filled);
        cursor.setPosition(int(PageText(*filled).toDocument(joinOffset() + 2, PageText::Side::Before)));
        shown.setTextCursor(cursor);
        QTest::keyClick(&shown, Qt::Key_Return);
        QVERIFY(joinsHold(*filled, QString(pageText()).insert(joinOffset() + 2, u'\n')));
        filled->undo();
        QCOMPARE(shapeOf(*filled), before);
    }

    void doubleClickSelectsAWordCutByAJoin()
    {
        open(pageText().toUtf8());
        placeCaret(joinOffset() - 2, true);  // on "y"
        pane()->ensureCursorVisible();
        const QPoint at = pane()->cursorRect().center() + QPoint(2, 0);
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("xyzuvw"));
    }

    void tripleClickSelectsTheWholeLine()
    {
        open(pageText().toUtf8());
        placeCaret(joinOffset() + 1, false);
        pane()->ensureCursorVisible();
        const QPoint at = pane()->cursorRect().center();
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), longLine() + u'\n');
    }

    void copyOfEverything()
    {
        open(pageText().toUtf8());
        QTest::keyClick(pane(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), pageText());
    }

    // The journal's copy is the user's text, and filling it back in gives
    // the same line in pieces.
    void journalCopy()
    {
        open(pageText().toUtf8());
        placeCaret(joinOffset(), true);
        QTest::keyClick(pane(), Qt::Key_K);
        DocumentCopy copy(*doc());
        while (!copy.copyMore(100'000)) {
        }
        const QString copied = DocumentCopy::finish(copy.take());
        const QString expected = QString(pageText()).insert(joinOffset(), u'k');
        QCOMPARE(copied, expected);
        QTextDocument restored;
        pagetext::fill(restored, copied);
        QVERIFY(joinsHold(restored, expected));
    }

    // Preview's work copy: the base element after <head>, the rest the
    // page's bytes, though a join comes before it.
    void previewCopy()
    {
        const QString text = longLine() + QStringLiteral("<head><title>t</title></head>\n<p>x</p>");
        open(text.toUtf8());
        QVERIFY(doc()->blockCount() > 2);
        const QString work = m_dir->file(QStringLiteral("work.html"));
        previewcopy::write(work, *doc(), m_dir->file(QStringLiteral("long.html")), textcodec::formatOf(textcodec::Encoding::Utf8));
        QFile file(work);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray written = file.readAll();
        const qsizetype head = written.indexOf("<head>") + 6;
        QVERIFY(written.mid(head).startsWith("<base href="));
        written.remove(head, written.indexOf('>', head) + 1 - head);
        QCOMPARE(written, (QString(text).replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
};

QTEST_MAIN(TestLineJoins)
#include "tst_linejoins.moc"
