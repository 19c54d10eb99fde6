// The metadata dialog and _mds.conf: what it shows at start-up, what OK
// writes byte for byte, Cancel, a file changed behind its back, long and
// multi-line texts through a restart and New, and failed writes.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "dialogdriver.h"
#include "platform/writefaults.h"
#include "support/testsupport.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

using namespace testsupport;
using namespace dialogdriver;

namespace {

// Runs the metadata dialog through whole program runs and checks three things against each other:
// the bytes of the settings file, the values the dialog shows, and the page that New makes. The
// dialog reads the file once, when the program is created, so a fixture has to be on disk before
// start(); New reads the file again each time it runs. init() gives a test its own folder and
// script of answers to modal boxes, and cleanup() ends the program and then compares the boxes
// that appeared with those the test announced. A restart within a test shows what was really
// stored, as opposed to what the dialog still holds.
const QString kFile = QStringLiteral("_mds.conf");

// The file that OK leaves where no key existed before: the section line and fourteen keys in the
// order in which OK writes them. Tests with older keys in the file expect another order, because a
// key already present keeps its line.
QString freshText()
{
    return QStringLiteral("[main]\r\nDescription=\r\nKeyWords=\r\nAuthor=\r\nOther=\r\n"
                          "name=Тарм\r\nini=ТАРМ\r\nemail=@\r\nnone=Сделанно с помощью Тарма\r\n"
                          "check1=0\r\ncheck2=0\r\ncheck3=0\r\ncheck4=0\r\ncheck5=0\r\nCSS=link.css\r\n");
}

// What shownValues() gives with nothing stored. The tests change entries by index: 0 to 3 are the
// memos, 4 to 7 the signature boxes, 8 to 12 the check boxes and 13 the style sheet path, so the
// order here must stay that of shownValues().
const QStringList kDefaults = {QString(), QString(), QString(), QString(),
                               QStringLiteral("Тарм"), QStringLiteral("ТАРМ"), QStringLiteral("@"),
                               QStringLiteral("Сделанно с помощью Тарма"),
                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("link.css")};

// Hides nothing itself: makes the next file write fail the moment the
// dialog hides, to reach the writes that OK makes after hiding.
class FailAfterHide : public QObject {
public:
    explicit FailAfterHide(WriteFaults &faults) : m_faults(faults) {}

protected:
    // The failure is armed while the hide event is being delivered, so writes made before the
    // dialog hides still succeed and the first one after it fails.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_faults.failNextWrite();
        // False passes the event on, so the dialog hides as it would without the filter.
        return false;
    }

private:
    WriteFaults &m_faults;
};

} // namespace

// QtTest calls init() and cleanup() around each test and, for a test with a _data function, around
// each row, so no row sees the files or the window of another. m_faults is the exception: it is
// one object for the whole run, and a failure armed but not used up would reach a later test.
class TestMetadata : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<ModalScript> m_modal;
    // The window is given a pointer to this, so it stands before m_forms: members are destroyed in
    // reverse order, and the program goes first.
    WriteFaults m_faults;   // met by the window's writes
    std::unique_ptr<Program> m_forms;
    // Filled by a test before the step that brings up the box. It stays empty where no box is
    // expected, and then any box at all fails cleanup().
    QStringList m_expectedDialogs;

    // The faults are attached once the program exists, so what its creation does is not subject to
    // them.
    void start()
    {
        m_forms = std::make_unique<Program>();
        mainWindow()->setWriteFaults(&m_faults);
    }
    // The old program is destroyed before the new one is made. With start() alone the two would
    // overlap, since make_unique builds the new object before the assignment releases the old one.
    void restart()
    {
        m_forms.reset();
        start();
    }
    QByteArray settings() const { return m_dir->read(kFile); }
    // The text goes through cp(), which ends the whole run with qFatal on a character outside its
    // table, so fixtures are limited to ASCII, Russian letters and the no-break space.
    void writeSettings(const QString &text) const { m_dir->write(kFile, cp(text)); }
    QString settingsPath() const { return m_dir->path() + u'/' + kFile; }
    // The form in which ModalScript records the box: its title, a bar, its text. The path must be
    // spelled as the program spells it, from the folder that was current when it was created.
    QString writeError(const QString &path) const
    {
        return QCoreApplication::applicationName() + QStringLiteral(" | Unable to write to ") + path + u'.';
    }

    void openDialog() { mainWindow()->control<QAction>("N19")->trigger(); }
    void pressOk() { click(control<QPushButton>("Button1")); }
    void runNew() { mainWindow()->control<QAction>("Action2")->trigger(); }
    QStringList pane() const { return mainWindow()->RichEdit1->toPlainText().split(u'\n'); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<DataDir>();
        m_modal = std::make_unique<ModalScript>();
        m_expectedDialogs.clear();
    }
    void cleanup()
    {
        // The program ends before the comparison, so a box that appears while it closes is counted
        // too.
        m_forms.reset();
        QCOMPARE(m_modal->shown(), m_expectedDialogs);
        m_modal.reset();
        m_dir.reset();
    }

    void readsTheFileAtCreation_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown");
        // A null string stands for no file, which is not the same as an empty one; the test asks
        // isNull() both when it writes the fixture and when it checks the file afterwards.
        QTest::newRow("no file: the defaults") << QString() << kDefaults;
        // The same key names under another section must not be picked up: neither name=x nor
        // check1=1 shows.
        QTest::newRow("no section main") << QStringLiteral("[other]\r\nname=x\r\ncheck1=1\r\n") << kDefaults;
        QTest::newRow("every key into its own control")
            << QStringLiteral("[main]\r\nDescription=Описание\r\nKeyWords=слова\r\nAuthor=Автор\r\nOther=Прочее\r\n"
                              "name=Имя\r\nini=И\r\nemail=a@b\r\nnone=нет\r\ncheck1=1\r\ncheck2=0\r\ncheck3=1\r\n"
                              "check4=0\r\ncheck5=1\r\nCSS=style.css\r\n")
            << QStringList{QStringLiteral("Описание"), QStringLiteral("слова"), QStringLiteral("Автор"),
                           QStringLiteral("Прочее"), QStringLiteral("Имя"), QStringLiteral("И"),
                           QStringLiteral("a@b"), QStringLiteral("нет"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("style.css")};
        // An absent key gives its default and an empty one gives an empty text. The check keys are
        // absent here, and their default is off.
        QTest::newRow("keys present and empty are empty, not the defaults")
            << QStringLiteral("[main]\r\nname=\r\nini=\r\nemail=\r\nnone=\r\nCSS=\r\n")
            << QStringList{QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QString()};
        QTest::newRow("blanks and quotes are part of the values")
            << QStringLiteral("[main]\r\nname= \"Имя\" \r\nCSS=\"a b.css\"\r\n")
            << QStringList{QString(), QString(), QString(), QString(), QStringLiteral(" \"Имя\" "),
                           QStringLiteral("ТАРМ"), QStringLiteral("@"), QStringLiteral("Сделанно с помощью Тарма"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("\"a b.css\"")};
    }
    void readsTheFileAtCreation()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        if (!file.isNull())
            writeSettings(file);
        start();
        // The dialog object exists from start-up but stays hidden until its menu action is
        // triggered.
        QVERIFY(!mainWindow()->metadataDialog()->isVisible());
        openDialog();
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(shownValues(), shown);
        click(control<QPushButton>("Button2"));
        // Reading, showing and cancelling leave the file as it was.
        if (file.isNull())
            QVERIFY(!m_dir->exists(kFile));
        else
            QCOMPARE(settings(), cp(file));
    }

    void firstOkWritesEveryKey()
    {
        // There is no file at this point, so OK has to create it, section line included.
        start();
        openDialog();
        pressOk();
        QVERIFY(!mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(settings(), cp(freshText()));
        // Unchanged values written again leave the same bytes.
        openDialog();
        pressOk();
        QCOMPARE(settings(), cp(freshText()));
    }

    // A flag is on when its text reads as the number 1, and the row says whether it does. The five
    // keys get the same value, so each check box is tried with each spelling.
    void flagReadings_data()
    {
        QTest::addColumn<QString>("value");   // a null value: no check keys at all
        QTest::addColumn<bool>("on");
        // Decimal and hexadecimal spellings of 1, with a sign, leading zeros or a leading blank.
        for (const char *value : {"1", "01", "+1", "$1", "0x1", "0X1", " 1", "0x00000001"})
            QTest::newRow(qPrintable(QStringLiteral("\"%1\" is on").arg(QLatin1String(value))))
                << QString::fromLatin1(value) << true;
        // Other non-zero numbers are off, not on. A blank after the digit spoils the number
        // although one before it does not. 4294967297 is 2^32 + 1 and would come out as 1 if the
        // reading wrapped at 32 bits.
        for (const char *value : {"0", "2", "-1", "yes", "", "1 ", "1.0", "$", "0x1g", "4294967297"})
            QTest::newRow(qPrintable(QStringLiteral("\"%1\" is off").arg(QLatin1String(value))))
                << QString::fromLatin1(value) << false;
        QTest::newRow("missing keys are off") << QString() << false;
    }
    void flagReadings()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        const QString stored = on ? QStringLiteral("1") : QStringLiteral("0");
        QString fixture = QStringLiteral("[main]\r\n");
        QString expected = fixture;
        if (!value.isNull()) {
            // OK rewrites the flags in plain form where they stand, so "$1" in the fixture becomes
            // "1" and "yes" becomes "0".
            for (int n = 1; n <= 5; ++n) {
                fixture += QStringLiteral("check%1=%2\r\n").arg(n).arg(value);
                expected += QStringLiteral("check%1=%2\r\n").arg(n).arg(stored);
            }
            // The nine keys the fixture lacks are added after the five check lines, in the order
            // in which OK writes them.
            expected += QStringLiteral("Description=\r\nKeyWords=\r\nAuthor=\r\nOther=\r\nname=Тарм\r\nini=ТАРМ\r\n"
                                       "email=@\r\nnone=Сделанно с помощью Тарма\r\nCSS=link.css\r\n");
        } else {
            // With a bare section line nothing has a place yet, so the result is the same as for a
            // file newly made.
            expected = freshText();
        }
        writeSettings(fixture);
        start();
        openDialog();
        // Entries 8 to 12 are the five check boxes.
        QCOMPARE(shownValues().mid(8, 5), QStringList(5, stored));
        pressOk();
        QCOMPARE(settings(), cp(expected));
    }

    void typedTextsAndTickedBoxesReachTheFileAndNew()
    {
        start();
        openDialog();
        click(control<QCheckBox>("CheckBox1"));
        typeInto(control<QPlainTextEdit>("Memo1"), QStringLiteral("Описание \"страницы\" <&>"));
        showPage("TabSheet5");
        typeInto(control<QLineEdit>("Edit4"), QStringLiteral("  "));   // trailing blanks are kept
        typeInto(control<QLineEdit>("Edit5"), QStringLiteral("user@example.ru"));
        showPage("TabSheet4");
        click(control<QCheckBox>("CheckBox4"));
        typeInto(control<QPlainTextEdit>("Memo4"), QStringLiteral("a-->b"));
        showPage("TabSheet6");
        click(control<QCheckBox>("CheckBox5"));
        // The path box starts with link.css, which would otherwise stay in front of the typed
        // name.
        clear(control<QLineEdit>("Edit1"));
        typeInto(control<QLineEdit>("Edit1"), QStringLiteral("css/мой стиль.css"));
        pressOk();
        QCOMPARE(settings(), cp(QStringLiteral(
            "[main]\r\nDescription=Описание \"страницы\" <&>\r\nKeyWords=\r\nAuthor=\r\nOther=a-->b\r\n"
            "name=Тарм\r\nini=ТАРМ  \r\nemail=@user@example.ru\r\nnone=Сделанно с помощью Тарма\r\n"
            "check1=1\r\ncheck2=0\r\ncheck3=0\r\ncheck4=1\r\ncheck5=1\r\nCSS=css/мой стиль.css\r\n")));

        // The open page is not touched; the next New shows the new values.
        const QStringList before = pane();
        // Fifteen lines is the page made at start-up with all flags off. OK has stored three
        // ticked flags by now, and this page has not gained their lines.
        QCOMPARE(before.size(), 15);
        runNew();
        const QStringList after = pane();
        // Check boxes 1, 4 and 5 bring in the description, the free comment and the style sheet
        // link; 2 and 3 are off, so no line for them stands in between. Values go in unescaped,
        // quotes and "-->" included. The two blanks typed after "ТАРМ" and the separator's own
        // make three before the bar.
        QCOMPARE(after.mid(3, 5), (QStringList{
            QStringLiteral("<!-- Copyright (c) Тарм | ТАРМ   | @user@example.ru | Сделанно с помощью Тарма-->"),
            QStringLiteral("<meta name=\"Description\" content=\"Описание \"страницы\" <&>\">"),
            QStringLiteral("<!-- a-->b-->"),
            QStringLiteral("<META content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>"),
            QStringLiteral("<LINK href=\"css/мой стиль.css\" rel=stylesheet type=text/css>")}));
    }

    void emptiedNameReachesNewAsEmpty()
    {
        start();
        openDialog();
        showPage("TabSheet5");
        clear(control<QLineEdit>("Edit3"));
        pressOk();
        // The key must be written with an empty value. Were it left out, the next start would take
        // it as missing and bring back the default name.
        QVERIFY(settings().contains("\r\nname=\r\n"));
        runNew();
        QCOMPARE(pane().value(3), QStringLiteral("<!-- Copyright (c)  | ТАРМ | @ | Сделанно с помощью Тарма-->"));
        // A new start covers both readers: the dialog's box and the page made at start-up must
        // each show the stored empty name.
        restart();
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QString());
        QCOMPARE(pane().value(3), QStringLiteral("<!-- Copyright (c)  | ТАРМ | @ | Сделанно с помощью Тарма-->"));
    }

    void cancelKeepsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Отмена") << false;
        QTest::newRow("close box") << true;
    }
    void cancelKeepsWhatWasTyped()
    {
        QFETCH(bool, closeBox);
        const QString file = QStringLiteral("[main]\r\nname=Имя\r\ncheck2=1\r\n");
        writeSettings(file);
        start();
        openDialog();
        showPage("TabSheet2");
        // The file has check2=1, so this click takes the tick off.
        click(control<QCheckBox>("CheckBox2"));
        typeInto(control<QPlainTextEdit>("Memo2"), QStringLiteral("слова"));
        showPage("TabSheet5");
        typeInto(control<QLineEdit>("Edit3"), QStringLiteral(" Фамилия"));
        // Both ways out must act alike: the dialog hides, the file keeps its bytes and the
        // controls keep what was typed.
        if (closeBox)
            QVERIFY(mainWindow()->metadataDialog()->close());
        else
            click(control<QPushButton>("Button2"));
        QVERIFY(!mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(settings(), cp(file));

        // Shown again: the typed texts, the same page; nothing reloaded.
        openDialog();
        QCOMPARE(control<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet5"));
        // Entry 9 needs no change although the file says 1: the click cleared that box, and the
        // default list already has "0" there.
        QStringList typed = kDefaults;
        typed[1] = QStringLiteral("слова");
        typed[4] = QStringLiteral("Имя Фамилия");
        QCOMPARE(shownValues(), typed);
        // New takes its values from the file and not from the dialog, so the surname typed and
        // cancelled does not appear.
        runNew();
        QCOMPARE(pane().value(3), QStringLiteral("<!-- Copyright (c) Имя | ТАРМ | @ | Сделанно с помощью Тарма-->"));

        // Only a new program drops the cancelled texts; the dialog then shows the two stored
        // values, the name and the second flag, over the defaults.
        restart();
        QStringList stored = kDefaults;
        stored[4] = QStringLiteral("Имя");
        stored[9] = QStringLiteral("1");
        QCOMPARE(shownValues(), stored);
    }

    // Whether or not the dialog has been opened before the change: what it
    // shows was read when it was created.
    void fileChangedByAnotherProgram_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("dialog opened before") << true;
        QTest::newRow("dialog first opened after") << false;
    }
    void fileChangedByAnotherProgram()
    {
        QFETCH(bool, openedBefore);
        writeSettings(QStringLiteral("[main]\r\nname=Первый\r\ncheck1=1\r\nDescription=старое\r\n"));
        start();
        if (openedBefore)
            openDialog();
        // The new contents differ from the old in each way that matters: a changed name, flags
        // swapped from 1 to 3, a missing Description, a key and a comment the dialog does not
        // know, and a second section with its own name key.
        const QString other = QStringLiteral(
            "; written by hand\r\n[main]\r\nname=Второй\r\nextra=keep\r\ncheck1=0\r\ncheck3=1\r\nAuthor=чужой\r\n"
            "\r\n[other]\r\nname=x\r\n");
        writeSettings(other);

        // New reads the file as it is now; the dialog keeps what it read.
        runNew();
        QCOMPARE(pane().mid(3, 2), (QStringList{
            QStringLiteral("<!-- Copyright (c) Второй | ТАРМ | @ | Сделанно с помощью Тарма-->"),
            QStringLiteral("<meta name=\"Author\" content=\"чужой\">")}));
        openDialog();
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("Первый"));
        QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("старое"));
        QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
        QVERIFY(!control<QCheckBox>("CheckBox3")->isChecked());

        // OK puts all fourteen of the dialog's values over the file's; the
        // other lines stay where they were.
        pressOk();
        // name, check1, check3 and Author are replaced in their own lines. The ten missing keys go
        // to the end of [main], ahead of the blank line before [other], and the name in [other]
        // stays x.
        QCOMPARE(settings(), cp(QStringLiteral(
            "; written by hand\r\n[main]\r\nname=Первый\r\nextra=keep\r\ncheck1=1\r\ncheck3=0\r\nAuthor=\r\n"
            "Description=старое\r\nKeyWords=\r\nOther=\r\nini=ТАРМ\r\nemail=@\r\nnone=Сделанно с помощью Тарма\r\n"
            "check2=0\r\ncheck4=0\r\ncheck5=0\r\nCSS=link.css\r\n\r\n[other]\r\nname=x\r\n")));
        runNew();
        QCOMPARE(pane().mid(3, 2), (QStringList{
            QStringLiteral("<!-- Copyright (c) Первый | ТАРМ | @ | Сделанно с помощью Тарма-->"),
            QStringLiteral("<meta name=\"Description\" content=\"старое\">")}));
    }

    void longAndMultiLineTextsRoundTrip()
    {
        QString longText;
        for (int i = 0; longText.size() < 5000; ++i)
            longText += QStringLiteral("Слово%1 \"q\" ").arg(i);
        // Cut to 4999 characters and then given a blank, the text is exactly 5000 long and ends in
        // a blank, which would show up any trimming or shortening on the way.
        longText.truncate(4999);
        longText += u' ';   // a trailing blank at the very end
        // Written out raw, the second to fourth lines would be read as a key, a section and a
        // flag. The last line holds real backslashes that look like the file's own escapes, so
        // they must come back as typed and not turn into a line break.
        const QString lines = QStringLiteral("строка 1\nname=Взлом\n[main]\ncheck5=1\n\\#\\n конец");
        const QString noBreak = QStringLiteral("10\u00A0км");

        start();
        openDialog();
        click(control<QCheckBox>("CheckBox1"));
        paste(control<QPlainTextEdit>("Memo1"), longText);
        showPage("TabSheet2");
        click(control<QCheckBox>("CheckBox2"));
        typeInto(control<QPlainTextEdit>("Memo2"), noBreak);
        showPage("TabSheet5");
        clear(control<QLineEdit>("Edit6"));
        paste(control<QLineEdit>("Edit6"), longText);
        showPage("TabSheet4");
        click(control<QCheckBox>("CheckBox4"));
        typeInto(control<QPlainTextEdit>("Memo4"), lines);
        pressOk();

        // One line per key: the memo's lines cannot make keys or sections.
        const QList<QByteArray> fileLines = settings().split('\n');
        // The section line, fourteen keys and the empty piece after the final line end: 1 + 14 + 1
        // = 16.
        QCOMPARE(fileLines.size(), 16);
        QCOMPARE(fileLines.last(), QByteArray());
        QCOMPARE(std::count_if(fileLines.begin(), fileLines.end(),
                               [](const QByteArray &line) { return line.startsWith("name="); }),
                 1);
        // A text of several lines is stored with \# in front, its line breaks as \n and its
        // backslashes doubled, so the typed \#\n in the last line is stored as \\#\\n.
        QVERIFY(settings().contains(cp(QStringLiteral(
            "\r\nOther=\\#строка 1\\nname=Взлом\\n[main]\\ncheck5=1\\n\\\\#\\\\n конец\r\n"))));
        // The fifth box was never ticked; the check5=1 inside the memo's text must not count as
        // the flag.
        QVERIFY(settings().contains("\r\ncheck5=0\r\n"));
        QVERIFY(settings().contains(cp(QStringLiteral("\r\nKeyWords=10\u00A0км\r\n"))));
        QVERIFY(settings().contains(cp(QStringLiteral("\r\nDescription=") + longText + QStringLiteral("\r\n"))));
        QVERIFY(settings().contains(cp(QStringLiteral("\r\nnone=") + longText + QStringLiteral("\r\n"))));

        restart();
        QStringList expected = kDefaults;
        expected[0] = longText;
        expected[1] = noBreak;
        expected[3] = lines;
        expected[7] = longText;
        // Flags 1, 2 and 4, the boxes clicked above.
        expected[8] = expected[9] = expected[11] = QStringLiteral("1");
        QCOMPARE(shownValues(), expected);

        // New puts each value, as read, into its line.
        const QString page = mainWindow()->RichEdit1->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
        QVERIFY(page.contains(QStringLiteral("<!-- Copyright (c) Тарм | ТАРМ | @ | ") + longText + QStringLiteral("-->\n")));
        QVERIFY(page.contains(QStringLiteral("\n<meta name=\"Description\" content=\"") + longText + QStringLiteral("\">\n")));
        QVERIFY(page.contains(QStringLiteral("\n<meta name=\"KeyWords\" content=\"10\u00A0км\">\n")));
        // Here the stored \n are line breaks again, so the comment takes up several lines of the
        // page. That shifts what follows, which is why these checks search the page instead of
        // counting lines.
        QVERIFY(page.contains(QStringLiteral("\n<!-- ") + lines + QStringLiteral("-->\n")));
        QVERIFY(!page.contains(QStringLiteral("<LINK")));
    }

    void failedWriteKeepsTheDialogOpen()
    {
        const QString file = QStringLiteral("[main]\r\nname=Имя\r\n");
        writeSettings(file);
        start();
        openDialog();
        showPage("TabSheet5");
        typeInto(control<QLineEdit>("Edit3"), QStringLiteral(" новое"));
        // The answer is queued before OK is pressed, because the click does not return until the
        // box has been closed.
        m_modal->then(pressButton(QStringLiteral("OK")));
        m_expectedDialogs << writeError(settingsPath());
        m_faults.failNextWrite();   // as a full disk does
        pressOk();
        QCOMPARE(m_modal->shown(), m_expectedDialogs);
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("Имя новое"));
        // The very first write failed, so the file has none of the new values, and the dialog
        // stays open with the typed text still in it.
        QCOMPARE(settings(), cp(file));

        // Once the disk has room, OK again saves everything.
        pressOk();
        // The failure was good for one write, so the second OK goes through without any change to
        // the faults.
        QVERIFY(!mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(settings(), cp(QStringLiteral(
            "[main]\r\nname=Имя новое\r\nDescription=\r\nKeyWords=\r\nAuthor=\r\nOther=\r\nini=ТАРМ\r\nemail=@\r\n"
            "none=Сделанно с помощью Тарма\r\ncheck1=0\r\ncheck2=0\r\ncheck3=0\r\ncheck4=0\r\ncheck5=0\r\n"
            "CSS=link.css\r\n")));
    }

    void failureAfterHidingStopsAtThatKey()
    {
        // check5 and CSS are in the file beforehand with values unlike those entered below, so a
        // key that was not written can be told from one that was.
        writeSettings(QStringLiteral("[main]\r\ncheck5=1\r\nCSS=old.css\r\n"));
        start();
        openDialog();
        click(control<QCheckBox>("CheckBox1"));
        showPage("TabSheet6");
        click(control<QCheckBox>("CheckBox5"));
        clear(control<QLineEdit>("Edit1"));
        typeInto(control<QLineEdit>("Edit1"), QStringLiteral("new.css"));
        FailAfterHide failure(m_faults);
        mainWindow()->metadataDialog()->installEventFilter(&failure);
        m_modal->then(pressButton(QStringLiteral("OK")));
        m_expectedDialogs << writeError(settingsPath());
        pressOk();
        // From here a hide no longer arms m_faults, which the following tests share.
        mainWindow()->metadataDialog()->removeEventFilter(&failure);
        QVERIFY(!mainWindow()->metadataDialog()->isVisible());
        // The twelve keys before the hide are written, check5 and CSS not.
        QCOMPARE(settings(), cp(QStringLiteral(
            "[main]\r\ncheck5=1\r\nCSS=old.css\r\nDescription=\r\nKeyWords=\r\nAuthor=\r\nOther=\r\nname=Тарм\r\n"
            "ini=ТАРМ\r\nemail=@\r\nnone=Сделанно с помощью Тарма\r\ncheck1=1\r\ncheck2=0\r\ncheck3=0\r\n"
            "check4=0\r\n")));
        openDialog();
        // The last two entries, check5 and the path: the dialog still holds what was entered,
        // although the file does not.
        QCOMPARE(shownValues().mid(12), (QStringList{QStringLiteral("0"), QStringLiteral("new.css")}));
    }

    void readOnlyFileIsLeftAsItWas()
    {
        // Permission bits do not hold root back, so the write would succeed there. When the call
        // returns true, nothing is left to do in this run.
        if (rerunUnprivileged("readOnlyFileIsLeftAsItWas"))
            return;
        const QString file = QStringLiteral("[main]\r\nname=Имя\r\n");
        writeSettings(file);
        QVERIFY(QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                         | QFileDevice::ReadOther));
        start();
        openDialog();
        showPage("TabSheet5");
        typeInto(control<QLineEdit>("Edit3"), QStringLiteral(" новое"));
        m_modal->then(pressButton(QStringLiteral("OK")));
        m_expectedDialogs << writeError(settingsPath());
        pressOk();
        QCOMPARE(m_modal->shown(), m_expectedDialogs);
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("Имя новое"));
        QCOMPARE(settings(), cp(file));
    }

    void unwritableFolderGetsNoFile()
    {
        if (rerunUnprivileged("unwritableFolderGetsNoFile"))
            return;
        // The owner may list and enter the folder but not create a file in it.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A failed QVERIFY or QCOMPARE returns from the test at once; the guard makes the folder
        // writable again on that way out too, before cleanup() lets go of m_dir.
        const auto restore = qScopeGuard([this] {
            QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ExeOwner);
        });
        start();
        openDialog();
        typeInto(control<QPlainTextEdit>("Memo1"), QStringLiteral("текст"));
        m_modal->then(pressButton(QStringLiteral("OK")));
        m_expectedDialogs << writeError(settingsPath());
        pressOk();
        QCOMPARE(m_modal->shown(), m_expectedDialogs);
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
        QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("текст"));
        QVERIFY(!m_dir->exists(kFile));
    }

    void settingsPathIsTakenAtCreation()
    {
        writeSettings(QStringLiteral("[main]\r\nname=Первый\r\n"));
        start();
        // At start-up the dialog and New read the same file.
        QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("Первый"));
        QCOMPARE(pane().value(3), QStringLiteral("<!-- Copyright (c) Первый | ТАРМ | @ | Сделанно с помощью Тарма-->"));

        // The program keeps running while the current directory changes under it, which sets the
        // path the dialog took at creation apart from the one New looks up now.
        DataDir second;   // now the current directory
        second.write(kFile, cp(QStringLiteral("[main]\r\nname=Второй\r\n")));
        openDialog();
        showPage("TabSheet5");
        typeInto(control<QLineEdit>("Edit4"), QStringLiteral("1"));
        pressOk();
        // OK writes to the first folder: "ТАРМ" with the typed 1 becomes ТАРМ1 there, and the file
        // in the second folder keeps its bytes.
        QCOMPARE(settings(), cp(QStringLiteral(
            "[main]\r\nname=Первый\r\nDescription=\r\nKeyWords=\r\nAuthor=\r\nOther=\r\nini=ТАРМ1\r\nemail=@\r\n"
            "none=Сделанно с помощью Тарма\r\ncheck1=0\r\ncheck2=0\r\ncheck3=0\r\ncheck4=0\r\ncheck5=0\r\n"
            "CSS=link.css\r\n")));
        QCOMPARE(second.read(kFile), cp(QStringLiteral("[main]\r\nname=Второй\r\n")));
        // New goes by the current directory, so it finds the second file and its name, even though
        // OK has just saved to the first.
        runNew();
        QCOMPARE(pane().value(3), QStringLiteral("<!-- Copyright (c) Второй | ТАРМ | @ | Сделанно с помощью Тарма-->"));
    }
};

QTEST_MAIN(TestMetadata)
#include "tst_metadata.moc"
