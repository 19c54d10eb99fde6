// The page's file without the windows: Open, Save and Save As of a pane,
// the options' flag that lets Save write without a name, and the journal's
// view of the page.

#include "app/pagedocument.h"
#include "editor/pageloader.h"
#include "editor/pagetext/pagetext.h"
#include "platform/parallel.h"
#include "platform/fileidentity.h"
#include "platform/inifile.h"
#include "support/testsupport.h"

#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// A file of the family: its encoding as ICU and Qt name it, the mark it
// may have, and a line of its own script.
struct Family {
    const char *name;
    // Given to QStringEncoder, so it must be a name that Qt or ICU knows.
    const char *converter;
    // Empty for an encoding that has no mark.
    QByteArray mark;
    // When false beside a mark that is not empty, no file is built without the mark.
    bool markOptional;
    // Written into a meta charset line at the top of the file; with nullptr the file starts with a
    // plain <html> line.
    const char *declared;   // for those nothing else tells apart
    const char16_t *native;
};

// The UTF-32 marks give their length of 4, as a zero byte would otherwise end the string early.
// Each sample must be writable in its own encoding. Those for UTF-16 include U+040A or U+0A0A,
// which hold a 0A byte inside a character and would be torn by a search for line ends in single
// bytes.
const Family kFamilies[] = {
    {"windows-1251", "windows-1251", {}, false, nullptr, u"Привет, мир"},
    {"utf-8", "UTF-8", QByteArray("\xEF\xBB\xBF"), true, nullptr, u"Привет, 世界"},
    {"utf-16 le", "UTF-16LE", QByteArray("\xFF\xFE"), true, nullptr, u"Привет, Њ"},
    {"utf-16 be", "UTF-16BE", QByteArray("\xFE\xFF"), true, nullptr, u"Привет, ਊ"},
    {"utf-32 le", "UTF-32LE", QByteArray("\xFF\xFE\0\0", 4), false, nullptr, u"Привет, Њ"},
    {"utf-32 be", "UTF-32BE", QByteArray("\0\0\xFE\xFF", 4), false, nullptr, u"Привет, ਊ"},
    {"koi8-r", "KOI8-R", {}, false, "koi8-r", u"Привет, мир"},
    {"shift_jis", "Shift_JIS", {}, false, "shift_jis", u"日本語 Привет"},
    {"iso-2022-jp", "ISO-2022-JP", {}, false, "iso-2022-jp", u"日本語 Привет"},
    {"gbk", "GBK", {}, false, "gbk", u"中文 Привет"},
};

// Builds the expected bytes without using the page's own code. The mark is put in front by hand,
// because QStringEncoder writes none unless told to. The lines "a" and "b" with CR LF and a final
// line end give "a\r\nb\r\n".
QByteArray encoded(const Family &family, const QStringList &lines, const QString &lineEnd, bool finalLineEnd,
                   bool mark)
{
    QStringEncoder encoder(family.converter);
    QByteArray bytes = mark ? family.mark : QByteArray();
    bytes += encoder(lines.join(lineEnd) + (finalLineEnd ? lineEnd : QString()));
    return bytes;
}

} // namespace

// Each test writes a file, lets the page open or restore it in a bare text pane, and compares the
// bytes on disk after saving. The modal dialogs are answered by ModalScript, and nullptr is passed
// as the last argument of save() and saveAs().
class TestPageDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<QPlainTextEdit> m_pane;
    std::unique_ptr<IniFile> m_options;
    std::unique_ptr<PageDocument> m_page;

    // Opens the file as the window does: read on the loader's thread, then
    // put into the pane.
    void open(const QString &name)
    {
        const QString path = m_dir->file(name);
        // The identity is taken before reading starts, so a write that lands during the load does
        // not pass for the state the page was read from.
        const auto identity = fileidentity::of(path);
        PageLoader loader(path, *m_pane);
        // The text may be taken only once the loader has finished. A failure here leaves just this
        // helper, and the calling test goes on.
        QVERIFY(loader.wait(-1));
        m_page->open(path, identity, loader.take());
    }
    // Adds text at the end of the document with a cursor of its own, so the pane's caret plays no
    // part, but the page still counts as modified.
    void type(const QString &text)
    {
        QTextCursor caret(m_pane->document());
        caret.movePosition(QTextCursor::End);
        caret.insertText(text);
    }
    QString option(const char *key) const
    {
        // Reads through a short session on the same options object the page uses. A missing key
        // gives an empty string.
        return IniFile::Session(*m_options).readString(QStringLiteral("main"), QLatin1String(key), QString());
    }

private Q_SLOTS:
    // Runs before every test and every data row, so no file, option or page carries over from one
    // to the next.
    void init()
    {
        m_dir = std::make_unique<DataDir>();
        m_pane = std::make_unique<QPlainTextEdit>();
        m_options = std::make_unique<IniFile>(m_dir->file(QStringLiteral("_opt.conf")));
        m_page = std::make_unique<PageDocument>(*m_pane, *m_options);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the page goes before the pane and the options
        // it was built on, and the directory last.
        m_page.reset();
        m_options.reset();
        m_pane.reset();
        m_dir.reset();
    }

    void openThenSaveWritesTheSameFile()
    {
        // The bytes are "Привет" in Windows-1251, followed by CR LF. The line break does not show
        // in the pane's text, which is why the "!" typed at the end lands before it in the saved
        // file.
        m_dir->write(QStringLiteral("page.html"), "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n");
        QVERIFY(!m_page->mayWriteWithoutName());
        open(QStringLiteral("page.html"));
        QCOMPARE(m_page->fileName(), m_dir->file(QStringLiteral("page.html")));
        QCOMPARE(m_pane->toPlainText(), QStringLiteral("<p>Привет</p>"));
        QCOMPARE(m_page->format().encoding, textcodec::Encoding::Windows1251);
        QCOMPARE(option("last"), m_dir->file(QStringLiteral("page.html")));
        QCOMPARE(option("num"), QStringLiteral("1"));
        QVERIFY(m_page->mayWriteWithoutName());

        type(QStringLiteral("!"));
        QVERIFY(m_pane->document()->isModified());
        QVERIFY(m_page->save(nullptr));
        QVERIFY(!m_pane->document()->isModified());
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>!\r\n"));
        // The identity kept for the journal must be that of the file just saved, or the page's own
        // save would later look like another program's change.
        QCOMPARE(m_page->journalPage().identity, fileidentity::of(m_dir->file(QStringLiteral("page.html"))));
    }

    void saveAsksBeforeOverwritingAnotherProgramsChange()
    {
        m_dir->write(QStringLiteral("page.html"), "one\r\n");
        open(QStringLiteral("page.html"));
        // Written behind the page's back after it was opened, so the file no longer matches the
        // identity the page holds.
        m_dir->write(QStringLiteral("page.html"), "another program's\r\n");
        type(QStringLiteral("!"));
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Отмена")));
            QVERIFY(!m_page->save(nullptr));
            QCOMPARE(answers.pending(), 0);
            // value(0) gives an empty string when no dialog appeared, so the check fails cleanly
            // instead of reading past the end of the list.
            QVERIFY(answers.shown().value(0).contains(QStringLiteral("изменен другой программой")));
        }
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("another program's\r\n"));
        // A cancelled save changes nothing: the other program's bytes stay on disk and the page
        // still counts as modified.
        QVERIFY(m_pane->document()->isModified());
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Перезаписать")));
            QVERIFY(m_page->save(nullptr));
        }
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("one!\r\n"));
    }

    void saveAsInAnotherEncodingNamesItInTheDeclaration()
    {
        // DF is "Я" in Windows-1251 and becomes D0 AF in UTF-8. The charset in the meta tag has to
        // change along with it, or a reader would decode the new bytes wrongly.
        m_dir->write(QStringLiteral("page.html"), "<meta charset=\"windows-1251\"><p>\xDF</p>\r\n");
        open(QStringLiteral("page.html"));
        const QString target = m_dir->file(QStringLiteral("out.html"));
        QVERIFY(m_page->saveAs(target, textcodec::Encoding::Utf8, textcodec::LineEnd::CrLf, nullptr));
        QCOMPARE(m_page->fileName(), target);
        QCOMPARE(m_page->format().encoding, textcodec::Encoding::Utf8);
        QCOMPARE(option("last"), target);
        QCOMPARE(m_dir->read(QStringLiteral("out.html")), QByteArray("<meta charset=\"utf-8\"><p>\xD0\xAF</p>\r\n"));
        QCOMPARE(m_page->journalPage().encoding, QStringLiteral("UTF-8 · CR LF"));
    }

    void newAndRestoredPagesNeedAName()
    {
        m_dir->write(QStringLiteral("page.html"), "one\r\n");
        open(QStringLiteral("page.html"));
        m_page->makeNew();
        QCOMPARE(m_page->fileName(), QString());
        QVERIFY(!m_page->mayWriteWithoutName());
        QCOMPARE(m_page->journalPage().identity, std::nullopt);

        // The recorded format names no line end, so the result must equal the default format of
        // that encoding. Without a path and an identity, Save needs a name.
        m_page->restore({QString(), std::nullopt, QStringLiteral("UTF-16 BE")});
        QCOMPARE(m_page->format(), textcodec::formatOf(textcodec::Encoding::Utf16Be));
        QVERIFY(!m_page->mayWriteWithoutName());
    }

    // Every family, line-end style, with and without a mark and a final
    // line end: an unchanged save writes the bytes read; a Cyrillic and a
    // Latin letter typed change only theirs.
    void unchangedSaveWritesTheBytesRead_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::addColumn<bool>("mark");
        for (int f = 0; f < int(std::size(kFamilies)); ++f)
            for (const char *lineEnd : {"\r\n", "\n", "\r"})
                for (const bool finalLineEnd : {true, false})
                    for (const bool mark : {false, true}) {
                        const Family &family = kFamilies[f];
                        // Skips pairs that cannot occur: a mark for an encoding that has none, and
                        // UTF-32 without its mark. The three families with an optional mark get
                        // both rows, which makes 13 combinations and, with three line ends and two
                        // endings, 78 rows.
                        if (mark ? family.mark.isEmpty() : !family.mark.isEmpty() && !family.markOptional)
                            continue;
                        // Makes the line end readable in the row's name, so "\r\n" becomes "CR LF
                        // ".
                        const QByteArray end = QByteArray(lineEnd).replace("\r", "CR ").replace("\n", "LF ");
                        QTest::addRow("%s, %s%s%s", family.name, end.constData(), finalLineEnd ? "ended" : "open",
                                      mark ? ", mark" : "")
                            << f << QString::fromLatin1(lineEnd) << finalLineEnd << mark;
                    }
    }
    void unchangedSaveWritesTheBytesRead()
    {
        QFETCH(int, family);
        QFETCH(QString, lineEnd);
        QFETCH(bool, finalLineEnd);
        QFETCH(bool, mark);
        const Family &f = kFamilies[family];
        QStringList lines = {f.declared ? QStringLiteral("<meta charset=%1>").arg(QLatin1String(f.declared))
                                        : QStringLiteral("<html>"),
                             QStringLiteral("<p>") + QString::fromUtf16(f.native) + QStringLiteral("</p>"),
                             QStringLiteral("</html>")};
        const QByteArray bytes = encoded(f, lines, lineEnd, finalLineEnd, mark);
        m_dir->write(QStringLiteral("page.html"), bytes);
        open(QStringLiteral("page.html"));
        QVERIFY(m_page->save(nullptr));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), bytes);

        // The caret at the second line's start, as a user puts it there.
        QTextCursor caret(m_pane->document()->findBlockByNumber(1));
        m_pane->setTextCursor(caret);
        // The class has a type() of its own that hides the helper of the same name, hence the full
        // name. The member would insert at the end of the page and not at the caret.
        testsupport::type(m_pane.get(), QStringLiteral("ж"));
        QTest::keyClick(m_pane.get(), Qt::Key_Z);
        QVERIFY(m_page->save(nullptr));
        // Only the second line differs from the file written at first, so any other byte changed
        // by the save makes the comparison fail.
        lines[1].prepend(QStringLiteral("жz"));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), encoded(f, lines, lineEnd, finalLineEnd, mark));
    }

    // A page written in many parts side by side, with a line long enough
    // to lie in the pane in joined pieces: an unchanged save writes the
    // bytes read in every encoding, each part split where the encoding
    // allows.
    void partsAndPiecesWriteTheBytesRead_data()
    {
        QTest::addColumn<int>("family");
        for (int f = 0; f < int(std::size(kFamilies)); ++f)
            QTest::newRow(kFamilies[f].name) << f;
    }
    void partsAndPiecesWriteTheBytesRead()
    {
        QFETCH(int, family);
        const Family &f = kFamilies[family];
        const QString native = QString::fromUtf16(f.native);
        // Without blanks or commas, where a long line's pieces would end.
        const QString word = QString(native).remove(u' ').remove(u',');
        QStringList lines = {f.declared ? QStringLiteral("<meta charset=%1>").arg(QLatin1String(f.declared))
                                        : QStringLiteral("<html>"),
                             QStringLiteral("<p>") + word.repeated(3 * pagetext::kLongestPiece / int(word.size()))
                                 + QStringLiteral("</p>")};
        lines << QStringLiteral("<script>s=''</script><p></p>");
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("<p>%1 %2</p>").arg(i).arg(native);
        // Every family that has a mark is written with it here, so a mark also tells that the
        // encoding can hold any character.
        const QByteArray bytes = encoded(f, lines, QStringLiteral("\n"), true, !f.mark.isEmpty());

        m_dir->write(QStringLiteral("page.html"), bytes);
        open(QStringLiteral("page.html"));
        QVERIFY(m_pane->document()->blockCount() > int(lines.size()));   // the long line in pieces
        m_page->setSplit(parallel::Split{64});
        const bool saved = m_page->save(nullptr);
        QVERIFY(saved);
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), bytes);

        // A character the encodings without a mark cannot hold, typed after
        // the joins into a script and into the markup: each written for
        // its place.
        for (const QString &before : {QStringLiteral("s='"), QStringLiteral("<p></")}) {
            // Both strings first occur in the script line. For "s='" the caret goes between the
            // quotes; for "<p></" it steps back two characters to stand between the tags.
            QTextCursor found = m_pane->document()->find(before);
            found.setPosition(found.selectionEnd() - (before.startsWith(u'<') ? 2 : 0));
            found.insertText(QStringLiteral("\u2713"));
        }
        const bool savedAgain = m_page->save(nullptr);
        m_page->setSplit({});
        QVERIFY(savedAgain);
        const bool holds = !f.mark.isEmpty();
        lines[2] = QStringLiteral("<script>s='%1'</script><p>%2</p>")
                       .arg(holds ? QStringLiteral("\u2713") : QStringLiteral("\\u2713"),
                            holds ? QStringLiteral("\u2713") : QStringLiteral("&#10003;"));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), encoded(f, lines, QStringLiteral("\n"), true, holds));
    }

    // The four files an unchanged save once destroyed, with a 0A byte
    // inside a character (U+040A, U+0A0A) and LF line ends.
    void damagingFilesComeBackWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // In UTF-16 LE the first letter is stored as 0A 04 and the second as 0A 0A, so a search
        // for LF in single bytes would cut both.
        const QString text = QStringLiteral("<p>Њ ਊ Привет</p>\n<p>ещё</p>\n");
        const auto in = [&](const char *converter) { return QByteArray(QStringEncoder(converter)(text)); };
        // The first two bytes of this mark, FF FE, are also the whole mark of UTF-16 LE, so the
        // longer one has to be recognised first.
        QTest::newRow("utf-32 le with its mark, once taken for utf-16 le")
            << QByteArray("\xFF\xFE\0\0", 4) + in("UTF-32LE") << QStringLiteral("UTF-32 LE · LF");
        QTest::newRow("utf-32 be with its mark, once taken for windows-1251")
            << QByteArray("\0\0\xFE\xFF", 4) + in("UTF-32BE") << QStringLiteral("UTF-32 BE · LF");
        QTest::newRow("utf-16 le without a mark") << in("UTF-16LE") << QStringLiteral("UTF-16 LE · LF");
        QTest::newRow("utf-16 be without a mark") << in("UTF-16BE") << QStringLiteral("UTF-16 BE · LF");
    }
    void damagingFilesComeBackWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        m_dir->write(QStringLiteral("page.html"), bytes);
        open(QStringLiteral("page.html"));
        QCOMPARE(textcodec::describeFormat(m_page->detected()), shown);
        // The first line must arrive in one block; a character split at its 0A byte would end it
        // early.
        QCOMPARE(m_pane->document()->findBlockByNumber(0).text(), QStringLiteral("<p>Њ ਊ Привет</p>"));
        QVERIFY(m_page->save(nullptr));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), bytes);
    }

    // A page restored from a journal whose file is as the journal recorded
    // it is saved there at once; one changed since is asked about.
    void restoredPageSavesToItsFile()
    {
        const QString path = m_dir->file(QStringLiteral("page.html"));
        m_dir->write(QStringLiteral("page.html"), "one\n");
        const auto identity = fileidentity::of(path);
        // The pane is filled by hand, since restore() is given only the path, the identity and the
        // format.
        m_pane->setPlainText(QStringLiteral("one\ntwo"));
        m_page->restore({path, identity, QStringLiteral("Windows-1251 · LF")});
        QVERIFY(m_page->mayWriteWithoutName());
        {
            // Holds no answers and only shows that no dialog came up.
            ModalScript none;
            QVERIFY(m_page->save(nullptr));
            QCOMPARE(none.shown(), QStringList());
        }
        // The pane's text has no final line end, yet the file gets one, and LF comes from the
        // restored format.
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("one\ntwo\n"));

        // Restores with the identity recorded at the start, when the file held "one\n", so the
        // file written next cannot match it.
        m_page->restore({path, identity, QStringLiteral("Windows-1251 · LF")});
        m_dir->write(QStringLiteral("page.html"), "another program's\n");
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("Отмена")));
        QVERIFY(!m_page->save(nullptr));
        QVERIFY(answers.shown().value(0).contains(QStringLiteral("изменен другой программой")));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("another program's\n"));

        // A journal that recorded no file identity asks for a name.
        m_page->restore({path, std::nullopt, QStringLiteral("UTF-8")});
        QVERIFY(!m_page->mayWriteWithoutName());
    }
};

// The tests use a text pane, which is a widget, so the macro has to provide a full QApplication.
// Here too the moc output is included at the end, because the class lives in this source file.
QTEST_MAIN(TestPageDocument)
#include "tst_pagedocument.moc"
