// Pages in the encodings of today's web: each file opened, edited by one
// Cyrillic letter and one character outside Windows-1251, saved, and its
// bytes compared with what they must be; converting between encodings;
// Preview's work copy.

#include "app/mainwindow.h"
#include "editor/baseelement.h"
#include "editor/editorpane.h"
#include "platform/textcodec.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Builds the expected bytes by hand, apart from the program's own converter: the byte order mark
// first, then two bytes for each UTF-16 unit. A surrogate pair goes through as two separate units,
// which is what UTF-16 asks for.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        // For "ж", U+0436, high is 04 and low is 36, so the little-endian form is 36 04 and the
        // big-endian one 04 36.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        // The explicit length of 1 matters: the address of a single char is no terminated string,
        // and for ASCII text the high byte is zero, which a length taken from a terminator would
        // drop.
        out += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return out;
}

// Adds no byte order mark; rows that want one put EF BB BF in front themselves. Taking a view lets
// both u"" literals and QString values be passed.
QByteArray u8(QStringView text)
{
    return text.toUtf8();
}

const QString kCheck = QStringLiteral("✓");

// Chooses the file and, when given, the encoding in the Save dialog;
// tells which encoding the dialog offered.
ModalScript::Answer saveAs(const QString &path, const QString &encoding, QString *offered = nullptr)
{
    // The function returned runs later, when the dialog is up, so path and encoding are captured
    // by copy. Of offered only the pointer is copied: the string it points to must outlive the
    // trigger that opens the dialog.
    return [=](QDialog &dialog) {
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("EncodingBox"));
        // Without the box the answer is a plain rejection, and offered stays as the caller left
        // it, so the caller's comparison of it fails rather than the test crashing here.
        if (!box)
            return int(QDialog::Rejected);
        // Read before the selection changes below, so it holds what the program proposed and not
        // what the script picked.
        if (offered)
            *offered = box->currentText();
        // An empty encoding accepts the one offered. A name not in the list makes findText give
        // -1, which clears the selection instead of keeping the old one.
        if (!encoding.isEmpty())
            box->setCurrentIndex(box->findText(encoding));
        return chooseFile(path)(dialog);
    };
}

// Moves a drop-down list to the item with the text by keys, as a user
// with the list in focus would: Home, then Down until it is there.
void chooseByKeys(QComboBox *box, const QString &text)
{
    // Home gives a known start whatever was selected, and the loop is bounded by the item count,
    // so a text that is not in the list ends in the failed comparison below and not in an endless
    // loop.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // A failed QCOMPARE returns from this helper only; the failure is recorded, but the calling
    // test carries on.
    QCOMPARE(box->currentText(), text);
}

} // namespace

// Drives the whole program: a test writes raw bytes to a file, opens it through the Open dialog,
// edits in the pane, saves, and compares bytes on disk and the status bar. Qt Test runs each
// private slot as a test, and a slot ending in _data supplies the rows for the slot of the same
// name. Answers to modal dialogs are queued in a ModalScript before the action that opens them is
// triggered; a script with no answers is used to show that no dialog came up.
class TestEncodings : public ProgramTest {
    Q_OBJECT

    // What the status bar says of the file: the first panel's message
    // where there is one, else the encoding the fourth panel names.
    QString shown() const
    {
        // The message wins over the encoding, so one string per row can expect either. With no
        // message, "Windows-1251 · LF" in the fourth panel is cut at the separator to
        // "Windows-1251".
        const QString message = w->panelText(0);
        return message.isEmpty() ? w->panelText(3).section(QStringLiteral(" · "), 0, 0) : message;
    }

    // The action's slots run inside this call, so a dialog it opens must have its answer queued
    // beforehand. Triggering a disabled action does nothing.
    void trigger(const char *name) { w->control<QAction>(QLatin1String(name))->trigger(); }
    void open(const QString &name, const QByteArray &bytes)
    {
        // The bytes go to disk untouched, so a test controls marks, line ends and invalid
        // sequences exactly. A file of the same name is the one then opened.
        m_dir->write(name, bytes);
        ModalScript answers;
        answers.then(chooseFile(m_dir->file(name)));
        trigger("Action1");
        // An answer still pending means the Open dialog never appeared, and what follows would be
        // checking the previous document.
        QCOMPARE(answers.pending(), 0);
    }

private Q_SLOTS:
    // "Файл › Открыть в кодировке": the file read again in the encoding
    // chosen, and saved unchanged as the very bytes.
    void openInEncoding()
    {
        // These bytes are not valid UTF-8, since F0 must be followed by a continuation byte and D2
        // is none. The page therefore opens as Windows-1251 first, with the wrong letters, which
        // gives the menu something to correct.
        const QByteArray koi8r("<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\n");   // "Привет" in KOI8-R
        open(QStringLiteral("a.html"), koi8r);
        QCOMPARE(w->panelText(3), QStringLiteral("Windows-1251 · LF"));
        QVERIFY(w->control<QMenu>(QStringLiteral("N3Encodings"))->isEnabled());
        w->control<QAction>(QStringLiteral("N3Encoding6"))->trigger();
        QVERIFY(waitForOpen());
        QCOMPARE(w->RichEdit1->toPlainText(), QStringLiteral("<p>Привет</p>"));
        QCOMPARE(w->panelText(3), QStringLiteral("KOI8-R · LF"));
        // Made before the save and given no answers: an empty list from shown() proves that saving
        // an unchanged file asked nothing.
        ModalScript none;
        trigger("save");
        QCOMPARE(none.shown(), QStringList());
        QCOMPARE(m_dir->read(QStringLiteral("a.html")), koi8r);
    }

    // A message longer than the first panel is cut there and whole in its
    // tooltip and the name a screen reader reads.
    void longMessageShownWhole()
    {
        // Three copies of 63 characters make 189, meant to be wider than the panel. The trailing
        // space is part of the message and has to survive in the tooltip and the accessible name
        // too.
        const QString message = QStringLiteral("Объявлена кодировка ISO-8859-16, файл в кодировке Windows-1251 ")
                                    .repeated(3);
        w->setPanelText(0, message);
        auto *panel = w->statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
        QCOMPARE(w->panelText(0), message);
        QCOMPARE(panel->toolTip(), message);
        QCOMPARE(panel->accessibleName(), message);
        // panelText gives the whole message, so the cut is looked for in the label itself. Being
        // shorter shows that the text was cut, and the width check after it shows that it was cut
        // enough to fit.
        QVERIFY(panel->text().size() < message.size());
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    }

    // Rows for openEditSave. Bytes and saved are raw file contents, so a row pins down everything
    // the save must leave alone as well as the inserted text. When adding a row, mind that a hex
    // escape swallows following hex digits: a byte followed by a letter from a to f needs the
    // literal split.
    void openEditSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("after");    // the edit goes in after this text's first occurrence
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("opened");   // the first panel after Open
        QTest::addColumn<QString>("encoding"); // and after Save

        // One insertion covers both cases: "ж" has the Windows-1251 byte E6, while the check mark
        // has none and must be escaped there or written directly in a Unicode encoding.
        const QString typed = QStringLiteral("ж") + kCheck;
        const QString page = QStringLiteral("<p>При</p>\r\n");
        const QString edited = QStringLiteral("<p>ж✓При</p>\r\n");
        // CF F0 E8 is "При" in Windows-1251 and invalid as UTF-8, so the bytes alone settle the
        // encoding with no declaration present.
        QTest::newRow("cp1251 cyrillic") << "a.html" << QByteArray("<p>\xCF\xF0\xE8</p>\r\n") << "<p>" << typed
                                         << QByteArray("<p>\xE6&#10003;\xCF\xF0\xE8</p>\r\n") << "Windows-1251"
                                         << "Windows-1251";
        QTest::newRow("utf-8") << "a.html" << u8(page) << "<p>" << typed << u8(edited) << "UTF-8" << "UTF-8";
        // The status bar says "UTF-8" with or without the mark, so only the byte comparison shows
        // that the mark is kept, once, at the front.
        QTest::newRow("utf-8 with its mark") << "a.html" << "\xEF\xBB\xBF" + u8(page) << "<p>" << typed
                                             << "\xEF\xBB\xBF" + u8(edited) << "UTF-8" << "UTF-8";
        QTest::newRow("utf-16 le") << "a.html" << utf16(page, false) << "<p>" << typed << utf16(edited, false)
                                   << "UTF-16 LE" << "UTF-16 LE";
        QTest::newRow("utf-16 be") << "a.html" << utf16(page, true) << "<p>" << typed << utf16(edited, true)
                                   << "UTF-16 BE" << "UTF-16 BE";
        // With nothing but ASCII the bytes fit either encoding, and the declaration decides. The
        // choice becomes visible only when the typed letters are saved.
        QTest::newRow("ascii, meta charset") << "a.html" << QByteArray("<meta charset=\"utf-8\">\r\n<p></p>\r\n")
                                             << "<p>" << typed << u8(u"<meta charset=\"utf-8\">\r\n<p>ж✓</p>\r\n")
                                             << "UTF-8" << "UTF-8";
        QTest::newRow("ascii, http-equiv")
            << "a.htm" << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n<p></p>\r\n")
            << "<p>" << typed
            << u8(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n<p>ж✓</p>\r\n") << "UTF-8"
            << "UTF-8";
        QTest::newRow("ascii, windows-1251 declared")
            << "a.html" << QByteArray("<meta charset=windows-1251>\r\n<p></p>\r\n") << "<p>" << typed
            << QByteArray("<meta charset=windows-1251>\r\n<p>\xE6&#10003;</p>\r\n") << "Windows-1251" << "Windows-1251";
        // No declaration and no byte above 127: the fallback is Windows-1251, and the check mark
        // is written as a reference even in a .txt file.
        QTest::newRow("ascii, nothing declared") << "a.txt" << QByteArray("<p></p>\r\n") << "<p>" << typed
                                                 << QByteArray("<p>\xE6&#10003;</p>\r\n") << "Windows-1251"
                                                 << "Windows-1251";
        // The rule @charset uses double quotes, so the first single quote in the file is the one
        // that opens the content value, and the edit lands inside it.
        QTest::newRow("ascii style sheet, @charset")
            << "s.css" << QByteArray("@charset \"utf-8\";\r\np:after { content: '' }\r\n") << "'" << typed
            << u8(u"@charset \"utf-8\";\r\np:after { content: 'ж✓' }\r\n") << "UTF-8" << "UTF-8";
        // Where bytes and declaration disagree, the bytes win: "При" is valid UTF-8, so the page
        // is read and saved so, with a message on opening. Plain saving leaves the wrong
        // declaration as it stands; the next row is the reverse case.
        QTest::newRow("utf-8 page declaring windows-1251")
            << "a.html" << u8(u"<meta charset=windows-1251>\r\n<p>При</p>\r\n") << "<p>" << typed
            << u8(u"<meta charset=windows-1251>\r\n<p>ж✓При</p>\r\n")
            << "Объявлена кодировка Windows-1251, файл в кодировке UTF-8" << "UTF-8";
        QTest::newRow("cp1251 page declaring utf-8")
            << "a.html" << QByteArray("<meta charset=utf-8>\r\n<p>\xCF\xF0\xE8</p>\r\n") << "<p>" << typed
            << QByteArray("<meta charset=utf-8>\r\n<p>\xE6&#10003;\xCF\xF0\xE8</p>\r\n")
            << "Объявлена кодировка UTF-8, файл в кодировке Windows-1251" << "Windows-1251";
        // A character the pane ends a line at would come back as a line
        // end: such a file is read in Windows-1251, every byte kept.
        const QString unreadable = QStringLiteral("Файл не читается в кодировке %1 без потерь и открыт в Windows-1251");
        // The pane's QTextDocument treats these three as breaks: line separator, paragraph
        // separator and its internal frame mark. The file is valid UTF-8, so only a check of the
        // decoded characters can turn it down.
        for (const char16_t breaker : {u'\u2028', u'\u2029', u'\uFDD0'}) {
            // The same tail stands in both the opened and the saved bytes, so the row demands that
            // the breaker's three bytes come back exactly although they were read as Windows-1251.
            const QByteArray rest = u8(QStringLiteral("При") + QChar(breaker) + QStringLiteral("</p>\r\n"));
            QTest::newRow(qPrintable(QStringLiteral("U+%1 in utf-8").arg(int(breaker), 4, 16, QLatin1Char('0'))))
                << "a.html" << "<p>" + rest << "<p>" << typed << "<p>\xE6&#10003;" + rest << unreadable.arg("UTF-8")
                << "Windows-1251";
        }
        // Its mark reads "яю" there. (No line end: read so, the zero byte
        // of each unit parts CR from LF.)
        const QByteArray separated = utf16(QStringLiteral("<p>\u2028</p>"), false);
        // FF FE reads as the two letters "яю", so the edit goes in right behind the mark. "ж" is
        // then saved as the single byte E6 between the mark and the untouched UTF-16 units.
        QTest::newRow("U+2028 in utf-16 le") << "a.html" << separated << "яю" << QStringLiteral("ж")
                                             << separated.first(2) + "\xE6" + separated.sliced(2)
                                             << unreadable.arg("UTF-16 LE") << "Windows-1251";
        // 3000 letters make 6000 valid bytes on each side of the lone FF, so a check that looked
        // only at the beginning or the end of the file would wrongly settle on UTF-8.
        const QByteArray valid = u8(QString(3000, u'ж'));
        QTest::newRow("invalid utf-8 inside a long valid run")
            << "a.html" << "<p>" + valid + "\xFF" + valid + "\r\n" << "<p>" << typed
            << "<p>\xE6&#10003;" + valid + "\xFF" + valid + "\r\n" << "Windows-1251" << "Windows-1251";
        // D0 opens a two-byte sequence, but a carriage return follows instead of a continuation
        // byte. Everything before it is valid, and the file must still be read as Windows-1251.
        QTest::newRow("cut-off final sequence") << "a.html" << u8(u"<p>При</p>") + "\xD0\r\n" << "<p>" << typed
                                                << "<p>\xE6&#10003;" + u8(u"При</p>") + "\xD0\r\n" << "Windows-1251"
                                                << "Windows-1251";
        QTest::newRow("✓ in a script of a cp1251 page")
            << "a.html" << QByteArray("<script type=\"text/javascript\">var s = '';</script>\r\n") << "'" << typed
            << QByteArray("<script type=\"text/javascript\">var s = '\xE6\\u2713';</script>\r\n") << "Windows-1251"
            << "Windows-1251";
        // U+1F600 is the pair D83D DE00, and a four-digit JavaScript escape holds one unit, hence
        // two escapes. The upper-case tag also shows that the script is recognised whatever the
        // case.
        QTest::newRow("emoji in a script: a surrogate pair as two")
            << "a.html" << QByteArray("<SCRIPT>alert('')</SCRIPT><p></p>\r\n") << "'"
            << QString::fromUtf8("\xF0\x9F\x98\x80")
            << QByteArray("<SCRIPT>alert('\\uD83D\\uDE00')</SCRIPT><p></p>\r\n") << "Windows-1251" << "Windows-1251";
        QTest::newRow("✓ after the script is markup again")
            << "a.html" << QByteArray("<script>x()</script>\r\n<p></p>\r\n") << "<p>" << typed
            << QByteArray("<script>x()</script>\r\n<p>\xE6&#10003;</p>\r\n") << "Windows-1251" << "Windows-1251";
        // The attribute belongs to the tag and not to the script's body, so the reference form
        // applies although the tag is a script's.
        QTest::newRow("✓ in an attribute of the script tag")
            << "a.html" << QByteArray("<script title=\"\">x()</script>\r\n") << "title=\"" << typed
            << QByteArray("<script title=\"\xE6&#10003;\">x()</script>\r\n") << "Windows-1251" << "Windows-1251";
        // A CSS escape takes up to six hex digits. Padding to 002713 uses all six, so a digit or
        // letter that follows cannot be read as part of it.
        QTest::newRow("✓ in a style of a cp1251 page")
            << "a.html" << QByteArray("<style>\r\np:after { content: '' }\r\n</style>\r\n") << "'" << typed
            << QByteArray("<style>\r\np:after { content: '\xE6\\002713' }\r\n</style>\r\n") << "Windows-1251"
            << "Windows-1251";
        QTest::newRow("✓ in a comment of a cp1251 page")
            << "a.html" << QByteArray("<!-- <script> -->\r\n") << "<!-- " << typed
            << QByteArray("<!-- \xE6&#10003;<script> -->\r\n") << "Windows-1251" << "Windows-1251";
        // No tag marks the script here: the extension makes the whole file one. The .css row below
        // does the same for styles.
        QTest::newRow("a .js file is script") << "a.js" << QByteArray("alert('');\r\n") << "'" << typed
                                              << QByteArray("alert('\xE6\\u2713');\r\n") << "Windows-1251"
                                              << "Windows-1251";
        QTest::newRow("a .css file is style") << "a.css" << QByteArray("b:after { content: '' }\r\n") << "'"
                                               << typed << QByteArray("b:after { content: '\xE6\\002713' }\r\n")
                                               << "Windows-1251" << "Windows-1251";
    }
    // Runs a row: open, check the status, insert, save, check the bytes and the status again.
    // Insert must not be empty, as its first character is examined.
    void openEditSave()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, after);
        QFETCH(QString, insert);
        QFETCH(QByteArray, saved);
        QFETCH(QString, opened);
        QFETCH(QString, encoding);
        open(name, bytes);
        QCOMPARE(shown(), opened);
        EditorPane *pane = w->RichEdit1;
        QTextCursor cursor = pane->textCursor();
        // Positions in the pane count UTF-16 units with a line end as one, the same as in
        // toPlainText, so the index can be used directly. For a page starting with the p tag it is
        // 0 + 3 = 3. The row's text must occur in the page.
        cursor.setPosition(int(pane->toPlainText().indexOf(after) + after.size()));
        pane->setTextCursor(cursor);
        pane->setFocus();
        // A character typed; a pair of surrogates comes in as a paste would.
        if (insert.front().isHighSurrogate())
            pane->insertPlainText(insert);
        else
            type(pane, insert);
        // Plain Save escapes characters silently, even the check mark in Windows-1251; a question
        // is expected only on conversion, in convertToWindows1251.
        ModalScript answers;
        trigger("save");
        QCOMPARE(answers.shown(), QStringList());
        QCOMPARE(m_dir->read(name), saved);
        QCOMPARE(shown(), encoding);
    }

    // Windows-1251 to UTF-8: the declaration names the new encoding in
    // the pane, as one step the user can undo.
    void convertToUtf8()
    {
        open(QStringLiteral("a.html"), "<head><meta charset=windows-1251>\r\n<p>\xE6</p>\r\n");
        QString offered;
        ModalScript answers;
        answers.then(saveAs(m_dir->file(QStringLiteral("b.html")), QStringLiteral("UTF-8"), &offered));
        trigger("savepage");
        // Just the Save dialog: UTF-8 holds every character of the page, so there is nothing to
        // ask about.
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(offered, QStringLiteral("Windows-1251"));
        QCOMPARE(m_dir->read(QStringLiteral("b.html")), u8(u"<head><meta charset=utf-8>\r\n<p>ж</p>\r\n"));
        QCOMPARE(shown(), QStringLiteral("UTF-8"));
        QVERIFY(w->RichEdit1->toPlainText().startsWith(QStringLiteral("<head><meta charset=utf-8>")));
        // A single undo brings the old declaration back, which shows that the rewriting was one
        // step in the pane's history.
        w->RichEdit1->undo();
        QVERIFY(w->RichEdit1->toPlainText().startsWith(QStringLiteral("<head><meta charset=windows-1251>")));
        // Saved again without a dialog, still UTF-8.
        trigger("save");
        // Undo changes the text but not the encoding of the document: the bytes of "ж" are still
        // UTF-8 although the declaration again names windows-1251.
        QCOMPARE(m_dir->read(QStringLiteral("b.html")), u8(u"<head><meta charset=windows-1251>\r\n<p>ж</p>\r\n"));
    }

    // UTF-8 to Windows-1251 with characters it has no byte for: asked
    // first; cancelled, nothing is written and nothing changes.
    void convertToWindows1251_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("save") << QStringLiteral("Сохранить");
        QTest::newRow("cancel") << QStringLiteral("Отмена");
    }
    void convertToWindows1251()
    {
        QFETCH(QString, answer);
        // Three characters have no byte in Windows-1251: the check mark, the omega and the check
        // mark in the script. "ж" has one and is not counted, hence the 3 in the question.
        const QByteArray page = u8(u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\r\n"
                                   u"<p>ж✓ω</p><script>s='✓'</script>\r\n");
        open(QStringLiteral("a.html"), page);
        ModalScript answers;
        QString offered;
        // The answers are used in order: the Save dialog first, then the question about the
        // characters that would be lost.
        answers.then(saveAs(m_dir->file(QStringLiteral("b.html")), QStringLiteral("Windows-1251"), &offered))
            .then(pressButton(answer));
        trigger("savepage");
        QCOMPARE(offered, QStringLiteral("UTF-8"));
        // Index 1 is the second dialog. value() gives an empty string if it never appeared, so the
        // test fails in the comparison instead of running past the list.
        QCOMPARE(answers.shown().value(1),
                 QStringLiteral("Тарм | 3 символов нельзя записать в Windows-1251; они будут записаны как ссылки. "
                                "Сохранить?"));
        // Cancelling must leave no trace: no new file, the document still under its old name, and
        // the declaration in the pane not yet rewritten.
        if (answer == QStringLiteral("Отмена")) {
            QVERIFY(!m_dir->exists(QStringLiteral("b.html")));
            QCOMPARE(w->currentFileName(), m_dir->file(QStringLiteral("a.html")));
            QVERIFY(w->RichEdit1->toPlainText().contains(QStringLiteral("charset=utf-8")));
            return;
        }
        QCOMPARE(m_dir->read(QStringLiteral("b.html")),
                 QByteArray("<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1251\">\r\n"
                            "<p>\xE6&#10003;&#969;</p><script>s='\\u2713'</script>\r\n"));
        QCOMPARE(shown(), QStringLiteral("Windows-1251"));
    }

    // Save As's "Концы строк:" offers the page's own style and writes the
    // one chosen, for the lines the file had and a line break typed with
    // Enter alike; the last line keeps or lacks its end as it did. Save
    // then keeps the style chosen.
    void saveAsLineEnds_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("chosen");   // empty: the one offered
        QTest::addColumn<QByteArray>("saved"); // "\n" stands for the chosen line end
        QTest::addColumn<QString>("shown");

        const QByteArray lines("<p>\xCF\xF0\xE8</p>\n<p>x</p>\n");     // "При"
        const QByteArray unended("<p>\xCF\xF0\xE8</p>\n<p>x</p>");
        // The pane does not show the file's last line end as an empty line, so Enter at the end
        // starts a third line right after the second, and the last line end is put back behind
        // "ж".
        const QByteArray typed("<p>\xCF\xF0\xE8</p>\n<p>x</p>\n\xE6\n");  // Enter and "ж" typed at the end
        // Takes the bytes by value, since replace works in place, and leaves the shared samples
        // unchanged for the next rows.
        const auto in = [](QByteArray bytes, const char *end) { return bytes.replace("\n", end); };
        QTest::newRow("LF offered, kept") << lines << "Unix (LF)" << "" << typed << "Windows-1251 · LF";
        QTest::newRow("CR LF offered, kept") << in(lines, "\r\n") << "Windows (CR LF)" << "" << in(typed, "\r\n")
                                             << "Windows-1251 · CR LF";
        QTest::newRow("CR offered, kept") << in(lines, "\r") << "Mac (CR)" << "" << in(typed, "\r")
                                          << "Windows-1251 · CR";
        QTest::newRow("LF to CR LF") << lines << "Unix (LF)" << "Windows (CR LF)" << in(typed, "\r\n")
                                     << "Windows-1251 · CR LF";
        QTest::newRow("CR LF to LF") << in(lines, "\r\n") << "Windows (CR LF)" << "Unix (LF)" << typed
                                     << "Windows-1251 · LF";
        QTest::newRow("LF to CR") << lines << "Unix (LF)" << "Mac (CR)" << in(typed, "\r") << "Windows-1251 · CR";
        QTest::newRow("CR to LF") << in(lines, "\r") << "Mac (CR)" << "Unix (LF)" << typed << "Windows-1251 · LF";
        // The old line end and the typed one both become CR LF, but "ж" ends the file bare, as the
        // original's last line did.
        QTest::newRow("no last line end, LF to CR LF")
            << unended << "Unix (LF)" << "Windows (CR LF)" << QByteArray("<p>\xCF\xF0\xE8</p>\r\n<p>x</p>\r\n\xE6")
            << "Windows-1251 · CR LF";
        // With no line end to learn from, CR LF is offered, and the typed Enter is written so.
        QTest::newRow("no line end at all: CR LF")
            << QByteArray("<p>\xCF\xF0\xE8</p>") << "Windows (CR LF)" << "" << QByteArray("<p>\xCF\xF0\xE8</p>\r\n\xE6")
            << "Windows-1251 · CR LF";
    }
    void saveAsLineEnds()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, offered);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, saved);
        // This local hides the member shown() inside the function, which is why the status is
        // compared through panelText below.
        QFETCH(QString, shown);
        open(QStringLiteral("a.html"), page);
        QCOMPARE(w->panelText(3).section(QStringLiteral(" · "), 0, 0), QStringLiteral("Windows-1251"));
        w->RichEdit1->moveCursor(QTextCursor::End);
        w->RichEdit1->setFocus();
        QTest::keyClick(w->RichEdit1, Qt::Key_Return);
        type(w->RichEdit1, QStringLiteral("ж"));

        QString lineEndOffered, encodingOffered;
        ModalScript answers;
        // Capturing by reference is fine here because the dialog runs inside the trigger below,
        // while these locals are alive. Both boxes are read before the choice is made, so they
        // hold the program's own offers.
        answers.then([&](QDialog &dialog) {
            encodingOffered = dialog.findChild<QComboBox *>(QStringLiteral("EncodingBox"))->currentText();
            auto *box = dialog.findChild<QComboBox *>(QStringLiteral("LineEndBox"));
            lineEndOffered = box->currentText();
            if (!chosen.isEmpty())
                chooseByKeys(box, chosen);
            return chooseFile(m_dir->file(QStringLiteral("b.html")))(dialog);
        });
        trigger("savepage");
        QCOMPARE(answers.shown(), QStringList{QStringLiteral("Сохранение готовой страницы...")});
        QCOMPARE(lineEndOffered, offered);
        QCOMPARE(encodingOffered, QStringLiteral("Windows-1251"));
        QCOMPARE(m_dir->read(QStringLiteral("b.html")), saved);
        QCOMPARE(w->panelText(3), shown);
        // Saving under another name must leave the file first opened exactly as it was.
        QCOMPARE(m_dir->read(QStringLiteral("a.html")), page);

        // Saved again under the new name, without a dialog, in the same style.
        type(w->RichEdit1, QStringLiteral("!"));
        ModalScript none;
        trigger("save");
        QCOMPARE(none.shown(), QStringList());
        // replace works in place, so it is given a copy of the row's value. E6 occurs once in each
        // row, the typed "ж", so only the "!" typed after it is added.
        QCOMPARE(m_dir->read(QStringLiteral("b.html")), QByteArray(saved).replace("\xE6", "\xE6!"));
    }

    // "Кодировка:" lists the encodings of "Открыть в кодировке", in its
    // order, and each writes the page in it: the marks of UTF-16 and
    // UTF-32, and the bytes Qt's own converter of the encoding gives for
    // the text, a letter of the encoding's own script typed among them.
    void saveAsEncodings_data()
    {
        QTest::addColumn<int>("index");
        // The index is cast straight to the enum, so its values must run from 0 to kEncodingCount
        // - 1 without gaps. A new encoding gets its row by itself.
        for (int i = 0; i < textcodec::kEncodingCount; ++i)
            QTest::newRow(qPrintable(textcodec::displayName(textcodec::Encoding(i)))) << i;
    }
    void saveAsEncodings()
    {
        QFETCH(int, index);
        const textcodec::Encoding encoding = textcodec::Encoding(index);
        const QString name = textcodec::displayName(encoding);
        const QList<QAction *> items = w->control<QMenu>(QStringLiteral("N3Encodings"))->actions();
        QCOMPARE(items.size(), textcodec::kEncodingCount);
        // Menu position and enum value must agree, so an encoding added to one has to take the
        // same place in the other.
        QCOMPARE(items.value(index)->text(), name);

        // The first letter of these that the encoding holds, as Qt's
        // converter says.
        const char *converter = textcodec::info(encoding).converterName;
        QString letter;
        const QStringList candidates = {QStringLiteral("ж"), QStringLiteral("é"), QStringLiteral("ą"),
                                        QStringLiteral("α"), QStringLiteral("ş"), QStringLiteral("א"),
                                        QStringLiteral("ع"), QStringLiteral("ā"), QStringLiteral("ư"),
                                        QStringLiteral("ก"), QStringLiteral("中"), QStringLiteral("あ"),
                                        QStringLiteral("한")};
        // A letter counts only if it survives the trip there and back, since an encoder may put a
        // substitute in its place. Converters are made afresh so no state or error carries over.
        // The decoder works only when its result is turned into a QString, so its error flag has
        // to be asked last.
        for (const QString &candidate : candidates) {
            QStringEncoder encoder(converter);
            const QByteArray bytes = encoder(candidate);
            QStringDecoder decoder(converter);
            if (!encoder.hasError() && QString(decoder(bytes)) == candidate && !decoder.hasError()) {
                letter = candidate;
                break;
            }
        }
        // An encoding that holds none of the candidates stops here under its name; such a one
        // needs a letter of its script added to the list.
        QVERIFY2(!letter.isEmpty(), qPrintable(name));

        // ASCII with no declaration, so there is nothing for the conversion to rewrite, and the
        // expected text is the page with the letter at position 3.
        open(QStringLiteral("a.html"), "<p>a</p>\n<p>b</p>");
        QTextCursor cursor = w->RichEdit1->textCursor();
        cursor.setPosition(3);
        w->RichEdit1->setTextCursor(cursor);
        w->RichEdit1->setFocus();
        type(w->RichEdit1, letter);
        const QString text = QStringLiteral("<p>") + letter + QStringLiteral("a</p>\n<p>b</p>");

        QStringList listed;
        ModalScript answers;
        answers.then([&](QDialog &dialog) {
            auto *box = dialog.findChild<QComboBox *>(QStringLiteral("EncodingBox"));
            for (int i = 0; i < box->count(); ++i)
                listed << box->itemText(i);
            chooseByKeys(box, name);
            return chooseFile(m_dir->file(QStringLiteral("b.html")))(dialog);
        });
        trigger("savepage");
        QCOMPARE(answers.shown(), QStringList{QStringLiteral("Сохранение готовой страницы...")});
        QStringList inMenu;
        for (const QAction *item : items)
            inMenu << item->text();
        QCOMPARE(listed, inMenu);

        // The lengths are given because of the zero bytes: taken as a terminated string, the
        // UTF-32 LE mark would shrink to two bytes and the UTF-32 BE mark to none. UTF-8 chosen
        // here gets no mark.
        const QByteArray mark = encoding == textcodec::Encoding::Utf16Le   ? QByteArray("\xFF\xFE", 2)
                                : encoding == textcodec::Encoding::Utf16Be ? QByteArray("\xFE\xFF", 2)
                                : encoding == textcodec::Encoding::Utf32Le ? QByteArray("\xFF\xFE\0\0", 4)
                                : encoding == textcodec::Encoding::Utf32Be ? QByteArray("\0\0\xFE\xFF", 4)
                                                                           : QByteArray();
        // A fresh encoder without the flag for writing a byte order mark, so the mark is put in
        // front separately.
        QStringEncoder encoder(converter);
        const QByteArray expected = mark + QByteArray(encoder(text));
        QCOMPARE(m_dir->read(QStringLiteral("b.html")), expected);
        QCOMPARE(w->panelText(3), name + QStringLiteral(" · LF"));
    }

    // The dialog offers the document's encoding; New is Windows-1251.
    void saveDialogOffersTheDocumentsEncoding()
    {
        auto *label = w->saveDialog()->findChild<QLabel *>();
        QVERIFY(label);
        const QList<QLabel *> labels = w->saveDialog()->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == u"Кодировка:"; }));
        // A UTF-8 file is opened first, so the offer checked below shows that the new document
        // does not inherit the encoding of the one before.
        open(QStringLiteral("a.html"), "\xEF\xBB\xBF<p>\r\n");
        trigger("Action2");
        QString offered;
        ModalScript answers;
        // The empty encoding leaves the box alone, so the page is saved in whatever was offered.
        answers.then(saveAs(m_dir->file(QStringLiteral("new.html")), QString(), &offered));
        trigger("savepage");
        QCOMPARE(offered, QStringLiteral("Windows-1251"));
        QVERIFY(m_dir->read(QStringLiteral("new.html")).contains("charset=windows-1251"));
        QCOMPARE(shown(), QStringLiteral("Windows-1251"));
    }

    // The work copy is in the document's encoding, so its own declaration
    // holds there too.
    void previewKeepsTheEncoding()
    {
        const QByteArray page = "\xEF\xBB\xBF" + u8(u"<meta charset=utf-8>\r\n<p>Привет ✓</p>\r\n");
        open(QStringLiteral("a.html"), page);
        // Must exist before the action is triggered, to record what Preview opens.
        OpenRecorder recorder;
        trigger("Action4");
        QCOMPARE(recorder.paths().size(), 1);
        // The base element leads the links from the page's own folder.
        const QByteArray base = baseelement::elementFor(m_dir->file(QStringLiteral("a.html"))).toUtf8();
        // The mark must stay the very first bytes to count as one, so the base element goes behind
        // it: three bytes of mark, the element, then the page from its fourth byte on.
        QCOMPARE(m_dir->read(QStringLiteral("_tmf/temp.html")), "\xEF\xBB\xBF" + base + page.mid(3));
    }
};

QTEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
