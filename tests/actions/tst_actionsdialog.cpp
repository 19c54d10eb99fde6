// The script actions dialog as the user meets it: the list of nineteen
// actions and its empty last row, the three code boxes filled from the
// action files on every choice by mouse or keyboard, a missing file, the
// demonstration link, the "select all" links, and the data directory taken
// when the dialog is created.

#include "actions/scriptactionsdialog.h"
#include "app/mainwindow.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// What one row of the list must show; the row number is the index into kEntries. The list text and
// the caption are kept apart because they can differ in case or in a trailing space. The texts are
// UTF-8, so they go through QString::fromUtf8 before they are compared.
struct Entry {
    const char *listText;
    const char *caption;
    const char *description;
    // The index here is also the index into memo and selectAll. An empty name means that the box
    // must be empty, not that it is left unchecked.
    const char *files[3]; // head, body tag, body; "" for none
    const char *page;
};

// The order matters: the tests pick rows by number. Rows 4 and 5 have to keep a file for each of
// the three boxes, because entries() and selectAllLinks() use them to fill all boxes at once.
const Entry kEntries[19] = {
    {"Календарь 1", "Календарь 1 ", "Простой календарь. Позволяет выбирать месяц и год.",
     {"kl1h.act", "", "kl1bb.act"}, "kalendar1.html"},
    {"Календарь 2", "Календарь 2 ", "Простой календарь. Выделяет текущую дату",
     {"", "", "kl2bb.act"}, "kalendar2.html"},
    {"Анимированный календарь", "Анимированный Календарь ",
     "Анимированный календарь. Вы можете использовать свои картинки",
     {"kl3h.act", "", "kl3bb.act"}, "kalendar3/kalendar3.html"},
    {"Счетчик посещений", "Счетчик посещений",
     "Используя COOKIE показывает пользователю сколько раз он был на сайте",
     {"cnt1h.act", "", "cnt1bb.act"}, "count1.html"},
    {"Счетчик посещений + текст", "Счетчик посещений + текст",
     "Используя COOKIE показывает пользователю сколько раз он был на сайте в отдельном окошке и "
     "выводит сообщения ",
     {"cnt2h.act", "cnt2b.act", "cnt2bb.act"}, "count2.html"},
    {"Информация о пользователе", "Информация о пользователе",
     "Выводит дату, время, версию браузера и разрешение экрана. ",
     {"infh.act", "infb.act", "infbb.act"}, "info.htm"},
    {"Часы в текстовом поле", "Часы в текстовом поле", "Выводит текущее время в текстовом поле ",
     {"clch.act", "clcb.act", "clcbb.act"}, "clock.htm"},
    {"Подтверждение перехода", "Подтверждение перехода",
     "Спрашивает да или нет и взависимости от ответа переводит на страницу ",
     {"", "", "cnfbb.act"}, "confirm.html"},
    {"Текстовая дата", "Текстовая дата", "Выводит текущую дату обычной текстовой строкой ",
     {"dath.act", "", "datbb.act"}, "date.htm"},
    {"Приветствие от времени суток", "Приветствие от времени суток",
     "В зависимости от времени суток выводит одну из фраз", {"", "", "gngbb.act"}, "greting.html"},
    {"Сколько осталось до...", "Сколько осталось до...", "Показывает сколько времени осталось до события",
     {"", "", "hmnbb.act"}, "howmany.html"},
    {"Разрешение монитора", "Разрешение монитора", "Показывает разрешение монитора",
     {"minh.act", "", "minbb.act"}, "moninfo.html"},
    {"Определение ОС", "Определение ОС", "Определяет вашу Операционную систему",
     {"osdh.act", "", ""}, "osdet.html"},
    {"Приветствие по имени", "Приветствие по имени",
     "Приветствует вас по имени и выводит информацию о браузере", {"nmeh.act", "", "nmebb.act"},
     "name.html"},
    {"Случайная фраза", "Случайная фраза", "Выводит случайно одну из фраз", {"", "", "rndbb.act"},
     "rand.html"},
    {"Переадресация", "Переадресация", "При загрузке страницы переадресовывает вас на другую",
     {"gog.act", "", ""}, "gogo.html"},
    {"Текст на Status Bar", "Текст на Status Bar",
     "При загрузке страницы помещает ваш текст на Строке состояния", {"tsbh.act", "tsbb.act", ""},
     "tsb.html"},
    {"Сообщение", "Сообщение", "При загрузке страницы выводит сообщение", {"ppmh.act", "ppmb.act", ""},
     "ppm.html"},
    {"Новое окно", "Новое окно", "При загрузке страницы выводит новое окошко. Прочитайте примечания",
     {"obwh.act", "obwb.act", ""}, "obw.html"},
};

// These two are indexes into kEntries as well as rows of the list, so they move when an entry is
// added before them.
const int kMessage = 17;   // "Сообщение"
const int kNewWindow = 18; // "Новое окно"
// One past the last entry: a row of the list, but not a valid index into kEntries.
const int kEmptyRow = 19;

QString decodeWindows1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    // The decoder is invalid when Qt does not know the encoding by this name. The whole run stops
    // then, as no expected text could be worked out.
    if (!decoder.isValid())
        qFatal("no Windows-1251 decoder to read the fixtures with");
    return decoder.decode(bytes);
}

QByteArray encodeWindows1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        qFatal("no Windows-1251 encoder to write the fixtures with");
    return encoder.encode(text);
}

// A text file as its lines: any of the three line breaks ends a line, and
// the one at the very end opens no further line.
QString fileLines(const QString &path)
{
    // A file that cannot be opened gives a marker with its path, so the comparison that uses it
    // fails and shows which file was meant.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    QString text = decodeWindows1251(file.readAll());
    // The pairs go first: were a lone \r replaced before them, each \r\n would become two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only one break is dropped. "a\r\n\r\n" becomes "a\n", which is two lines, the second one
    // empty.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), with a
// new data directory and a new program. A test may therefore rewrite or delete action files
// without putting them back for the next one.
class TestActionsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<Program> m_forms;
    std::unique_ptr<OpenRecorder> m_opened;
    QString m_dataDir;

    // Controls of the dialog, looked up by init() for each test and not owned here. They must not
    // be used after cleanup() has ended the program.
    QListWidget *list = nullptr;
    QGroupBox *group = nullptr;
    QLabel *description = nullptr;
    QPlainTextEdit *memo[3] = {};
    QLabel *demonstration = nullptr;
    QLabel *selectAll[3] = {};

    // Finds a control of the dialog by its object name. It is used while the dialog is still
    // hidden, so it does not depend on showDialog().
    template <class T> T *child(const char *name)
    {
        return dialogControl<T>(mainWindow()->scriptActionsDialog(), name);
    }

    // Built on the absolute directory noted in init(), so the expected files stay the same when a
    // test changes the current directory.
    QString actionPath(const QString &name) const { return m_dataDir + QStringLiteral("/actions/") + name; }
    QString samplePath(const QString &page) const { return m_dataDir + QStringLiteral("/actions/Samples/") + page; }

    // Opens the dialog through the main window's action and waits until it is active, since the
    // tests that follow check the focus and send keys. A failed QVERIFY leaves only this helper;
    // the calling test goes on.
    void showDialog()
    {
        mainWindow()->control<QAction>(QStringLiteral("N56"))->trigger();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->scriptActionsDialog()));
    }

    // The item's rectangle is in the viewport's coordinates, so the click goes to the viewport and
    // not to the list itself. The 20 rows of 16 pixels take 320 of the list's 402, so no scrolling
    // is needed first.
    void clickRow(int row)
    {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

    // The page the demonstration link opens now.
    QString demonstrated()
    {
        // The recorder keeps all paths opened during the test, so only the growth since this point
        // counts for the click.
        const qsizetype before = m_opened->paths().size();
        click(demonstration);
        // Anything but exactly one opened page gives a text such as "<0 pages opened>", which
        // equals no expected path and names the count in the failure.
        if (m_opened->paths().size() != before + 1)
            return QStringLiteral("<%1 pages opened>").arg(m_opened->paths().size() - before);
        return m_opened->paths().last();
    }

    // Puts the boxes into one string with a bar line between them, so that text landing in the
    // wrong box changes the result too. Three empty boxes give "\n|\n\n|\n".
    QString boxTexts() const
    {
        return memo[0]->toPlainText() + QStringLiteral("\n|\n") + memo[1]->toPlainText() +
               QStringLiteral("\n|\n") + memo[2]->toPlainText();
    }

    // The three boxes, the caption and the description show entry row.
    void verifyShows(int row)
    {
        // The row must be below 19. After a click on the empty last row, the entry to check is the
        // one shown before it.
        const Entry &entry = kEntries[row];
        QCOMPARE(group->title(), QString::fromUtf8(entry.caption));
        QCOMPARE(description->text(), QString::fromUtf8(entry.description));
        for (int box = 0; box < 3; ++box) {
            const QString file = QString::fromUtf8(entry.files[box]);
            // A box without a file is compared with the empty string, which catches text left over
            // from the entry chosen before.
            const QString expected = file.isEmpty() ? QString() : fileLines(actionPath(file));
            QCOMPARE(memo[box]->toPlainText(), expected);
        }
    }

private Q_SLOTS:
    void init()
    {
        // The directory has to exist before the program is created, because the dialog takes its
        // data directory at that moment.
        m_dir = std::make_unique<DataDir>(true);
        // Symbolic links in the path are resolved once here, and the expected paths, including
        // those of the opened pages, are all built from the result.
        m_dataDir = QFileInfo(m_dir->path()).canonicalFilePath();
        m_forms = std::make_unique<Program>();
        m_opened = std::make_unique<OpenRecorder>();
        list = child<QListWidget>("ListBox1");
        group = child<QGroupBox>("GroupBox1");
        description = child<QLabel>("Label1");
        memo[0] = child<QPlainTextEdit>("Memo1");
        memo[1] = child<QPlainTextEdit>("Memo2");
        memo[2] = child<QPlainTextEdit>("Memo3");
        demonstration = child<QLabel>("Label5");
        selectAll[0] = child<QLabel>("Label6");
        selectAll[1] = child<QLabel>("Label7");
        selectAll[2] = child<QLabel>("Label8");
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
    }

    void cleanup()
    {
        // The reverse of the order in init(): the program is gone before the directory it reads
        // from is removed.
        m_opened.reset();
        m_forms.reset();
        m_dir.reset();
    }

    void window()
    {
        // init() has already looked up the dialog's controls, which must not have made it visible.
        QVERIFY(!mainWindow()->scriptActionsDialog()->isVisible());
        showDialog();
        QCOMPARE(mainWindow()->scriptActionsDialog()->windowTitle(), QStringLiteral("Новое Действие"));
        QCOMPARE(mainWindow()->scriptActionsDialog()->size(), QSize(554, 402));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(mainWindow()->scriptActionsDialog()->minimumSize(), mainWindow()->scriptActionsDialog()->maximumSize());
        QCOMPARE(mainWindow()->scriptActionsDialog()->pos(), QPoint(224, 156));
        QCOMPARE(list->geometry(), QRect(0, 0, 169, 402));
        QCOMPARE(group->geometry(), QRect(176, 0, 377, 401));
        QCOMPARE(description->geometry(), QRect(8, 16, 361, 25));
        QVERIFY(description->wordWrap());
        QCOMPARE(memo[0]->geometry(), QRect(8, 56, 361, 97));
        QCOMPARE(memo[1]->geometry(), QRect(8, 184, 361, 49));
        QCOMPARE(memo[2]->geometry(), QRect(8, 264, 361, 105));

        // Nothing chosen yet: everything empty, and the first row was not
        // chosen behind the user's back when the list took the focus.
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(group->title(), QString());
        QCOMPARE(description->text(), QString());
        // The result of boxTexts() for three empty boxes: only the two separators are left.
        QCOMPARE(boxTexts(), QStringLiteral("\n|\n\n|\n"));
        // Focus on the list and a selection in it are separate things, so the selection is checked
        // on its own.
        QCOMPARE(list->selectedItems().size(), 0);

        // Tab goes from the list through the three boxes in order.
        for (QWidget *next : {static_cast<QWidget *>(memo[0]), static_cast<QWidget *>(memo[1]),
                              static_cast<QWidget *>(memo[2]), static_cast<QWidget *>(list)}) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // last one ended. It also shows that the read-only boxes pass Tab on. The fourth press
            // closes the circle at the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Coming back to the list by Tab must not choose a row either.
        QCOMPARE(group->title(), QString());
    }

    void list_rows()
    {
        showDialog();
        // The 19 entries and the empty row after them.
        QCOMPARE(list->count(), 20);
        for (int row = 0; row < 19; ++row)
            QCOMPARE(list->item(row)->text(), QString::fromUtf8(kEntries[row].listText));
        QCOMPARE(list->item(kEmptyRow)->text(), QString());
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            QCOMPARE(rect.height(), 16);
            // The rows follow each other without gaps from the top of the viewport: row 19 starts
            // at 304 and ends at 320.
            QCOMPARE(rect.top(), row * 16);
            QVERIFY(rect.width() > 100);
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("link");
        // A QColor made without values is invalid. labels() takes that as a sign that the row has
        // no colour of its own to check.
        const QColor navy(0, 0, 128), maroon(128, 0, 0), plain;
        QTest::newRow("head") << "Label2" << QPoint(8, 40)
                              << "Вставьте этот код между тэгами <head></head>" << plain << false;
        QTest::newRow("body tag") << "Label3" << QPoint(8, 168)
                                  << "Вставьте этот код в тэг <body\u2026>" << plain << false;
        QTest::newRow("body") << "Label4" << QPoint(8, 248)
                              << "Вставьте этот код между тэгами <body></body>" << plain << false;
        // The 296 here is also the limit in labels(): the plain texts have to end to the left of
        // it.
        QTest::newRow("select head") << "Label6" << QPoint(296, 40) << "Выделить все" << navy << true;
        QTest::newRow("select body tag") << "Label7" << QPoint(296, 168) << "Выделить все" << navy << true;
        QTest::newRow("select body") << "Label8" << QPoint(296, 248) << "Выделить все" << navy << true;
        QTest::newRow("demonstration") << "Label5" << QPoint(144, 376) << "Демонстрация" << maroon << true;
    }

    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(bool, link);
        showDialog();
        auto *label = mainWindow()->scriptActionsDialog()->findChild<QLabel *>(name);
        QVERIFY(label);
        // The places in the table are relative to the group box, so they hold only while it is the
        // label's direct parent.
        QCOMPARE(label->parentWidget(), group);
        QCOMPARE(label->pos(), place);
        QCOMPARE(label->text(), text);
        // The tags in the texts are shown as written, not taken for markup,
        // and the whole text fits inside the label and the group box.
        const int textWidth = label->fontMetrics().horizontalAdvance(text);
        // Read as markup, the tags would vanish from the shown text and the hint would be narrower
        // than the text measured as plain characters.
        QVERIFY2(label->sizeHint().width() >= textWidth, qPrintable(name));
        QVERIFY(label->width() >= textWidth);
        QVERIFY(group->contentsRect().contains(label->geometry()));
        if (colour.isValid())
            QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        // Compared for the plain labels as well, so a text that is no link must not be underlined.
        QCOMPARE(label->font().underline(), link);
        // The texts before the "select all" links end before the links.
        if (!link)
            QVERIFY(label->geometry().right() < 296);
    }

    void codeBoxes_data()
    {
        QTest::addColumn<int>("box");
        QTest::newRow("head") << 0;
        QTest::newRow("body tag") << 1;
        QTest::newRow("body") << 2;
    }

    void codeBoxes()
    {
        QFETCH(int, box);
        showDialog();
        QPlainTextEdit *edit = memo[box];
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(128, 0, 0));
        // The policy alone is not enough: the next check sees that the bar is really on screen
        // while the box is still empty.
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(edit->verticalScrollBar()->isVisible());
        // Lines wrap at the box's width, so there is nothing to scroll sideways and the horizontal
        // bar stays hidden.
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!edit->horizontalScrollBar()->isVisible());
    }

    // Every entry against its files, read here on their own. Each is chosen
    // after an entry that fills all three boxes, so a box the entry does not
    // use must have been emptied.
    void entries_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 19; ++row)
            QTest::newRow(kEntries[row].listText) << row;
    }

    void entries()
    {
        QFETCH(int, row);
        showDialog();
        // Row 5 cannot come before itself, so row 4 stands in for it. For row 1, for example, row
        // 5 first fills all the boxes, and the head and body tag boxes must then turn empty.
        const int before = row == 5 ? 4 : 5;
        clickRow(before);
        // Makes sure that the earlier entry did fill the boxes; without that, finding one empty
        // afterwards would prove nothing.
        QVERIFY(!memo[0]->toPlainText().isEmpty() && !memo[1]->toPlainText().isEmpty() &&
                !memo[2]->toPlainText().isEmpty());
        clickRow(row);
        QCOMPARE(list->currentRow(), row);
        verifyShows(row);
        // Shown as lines: one text block for each line of the file.
        for (int box = 0; box < 3; ++box) {
            const QString file = QString::fromUtf8(kEntries[row].files[box]);
            if (!file.isEmpty()) {
                QVERIFY2(QFileInfo::exists(actionPath(file)), qPrintable(file));
                // toPlainText() gives \n for a line separator inside a block as well as for the
                // end of a block, so equal text does not prove separate blocks. A file with three
                // breaks left after fileLines() must give four.
                QCOMPARE(memo[box]->blockCount(), int(fileLines(actionPath(file)).count(u'\n')) + 1);
            }
        }
        const QString page = samplePath(QString::fromUtf8(kEntries[row].page));
        QCOMPARE(demonstrated(), page);
        // The path was compared as text only; this checks that the page exists among the samples.
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
    }

    void emptyLastRow_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("after Сообщение") << kMessage;
        QTest::newRow("first choice") << -1;
    }

    void emptyLastRow()
    {
        QFETCH(int, before);
        showDialog();
        // The value -1 stands for no earlier choice: the empty row is then the first one clicked.
        if (before >= 0)
            clickRow(before);
        // Taken just before the click, so the same checks serve both cases, whether an entry was
        // shown or nothing was.
        const QString title = group->title(), text = description->text(), boxes = boxTexts();
        clickRow(kEmptyRow);
        QCOMPARE(list->currentRow(), kEmptyRow);
        QCOMPARE(group->title(), title);
        QCOMPARE(description->text(), text);
        QCOMPARE(boxTexts(), boxes);
        // Without an earlier choice the link opens the Samples folder itself, as samplePath() of
        // an empty name ends with the slash.
        QCOMPARE(demonstrated(), before >= 0 ? samplePath(QStringLiteral("ppm.html")) : samplePath(QString()));
    }

    void demonstrationBeforeAnyChoice()
    {
        showDialog();
        // No page is known yet, so the path stops at the folder, with its slash at the end.
        QCOMPARE(demonstrated(), m_dataDir + QStringLiteral("/actions/Samples/"));
        // Selecting in an empty box selects nothing.
        click(selectAll[0]);
        // The link moves the focus to its box even when there is no text to select.
        QCOMPARE(QApplication::focusWidget(), memo[0]);
        QVERIFY(!memo[0]->textCursor().hasSelection());
    }

    // obwb.act cannot be read: the error box names it, the head box keeps
    // what loaded before the failure, the rest stays empty, and the
    // demonstration stays with the entry loaded before.
    void unreadableActionFile_data()
    {
        QTest::addColumn<bool>("folderInstead");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("page");
        QTest::newRow("missing, after Календарь 2") << false << 1 << "kalendar2.html";
        QTest::newRow("missing, first choice") << false << -1 << "";
        QTest::newRow("a folder in its place") << true << 1 << "kalendar2.html";
    }

    void unreadableActionFile()
    {
        QFETCH(bool, folderInstead);
        QFETCH(int, before);
        QFETCH(QString, page);
        showDialog();
        if (before >= 0)
            clickRow(before);
        const QString failing = actionPath(QStringLiteral("obwb.act"));
        // Kept to put the file back later in this test, byte for byte.
        const QByteArray original = m_dir->read(QStringLiteral("actions/obwb.act"));
        // Removed in both cases, since a folder of that name can only be made once the file is
        // gone.
        QVERIFY(QFile::remove(failing));
        if (folderInstead)
            QVERIFY(QDir().mkdir(failing));

        ModalScript dialogs;
        // The answer is set up before the click, because the error box comes up while the click is
        // still being handled.
        dialogs.then(pressButton(QStringLiteral("OK")));
        clickRow(kNewWindow);
        // The expected box as one string: the title, a bar, then the message with the full path
        // and a full stop.
        const QString box = QCoreApplication::applicationName() + QStringLiteral(" | Cannot open file ") +
                            failing + u'.';
        QCOMPARE(dialogs.shown(), QStringList{box});
        // The caption and the description already belong to the new entry, although one of its
        // files failed.
        QCOMPARE(group->title(), QStringLiteral("Новое окно"));
        QCOMPARE(description->text(), QString::fromUtf8(kEntries[kNewWindow].description));
        // The head file comes before the one that fails, so its text is shown. The box of the
        // failing file is empty, even in the cases where Календарь 2 was chosen before.
        QCOMPARE(memo[0]->toPlainText(), fileLines(actionPath(QStringLiteral("obwh.act"))));
        QVERIFY(!memo[0]->toPlainText().isEmpty());
        QCOMPARE(memo[1]->toPlainText(), QString());
        QCOMPARE(memo[2]->toPlainText(), QString());
        // The page is the one from before the failed choice. In the row with no earlier choice it
        // is empty, which gives the Samples folder.
        QCOMPARE(demonstrated(), samplePath(page));

        // Clicking the row again tries again: one more box, nothing else.
        dialogs.then(pressButton(QStringLiteral("OK")));
        clickRow(kNewWindow);
        // The list grows over the whole test: the first box is still in it, and the second click
        // adds exactly one more.
        QCOMPARE(dialogs.shown(), (QStringList{box, box}));
        QCOMPARE(demonstrated(), samplePath(page));

        // With the file back, the same click loads the whole entry.
        if (folderInstead)
            QVERIFY(QDir().rmdir(failing));
        // Comes after the folder is removed, as a file cannot be written under a name that a
        // folder holds.
        m_dir->write(QStringLiteral("actions/obwb.act"), original);
        clickRow(kNewWindow);
        // Still two: the click that succeeds shows no error box.
        QCOMPARE(dialogs.shown().size(), 2);
        verifyShows(kNewWindow);
        QCOMPARE(demonstrated(), samplePath(QStringLiteral("obw.html")));
    }

    // Every choice reads the files again: an edited file shows at the next
    // choice, including a click on the row that is already chosen, with
    // any of the three line breaks.
    void editedFileReloaded()
    {
        showDialog();
        clickRow(kMessage);
        const QString path = QStringLiteral("actions/ppmh.act");
        // One break of each kind, and a \r\n at the very end that must not open a fifth line.
        m_dir->write(path, encodeWindows1251(QStringLiteral("первая\r\nвторая\nтретья\rчетвертая\r\n")));
        // The first return to the entry goes by way of another row; the click further down stays
        // on the same one.
        clickRow(kMessage - 1);
        clickRow(kMessage);
        QCOMPARE(memo[0]->toPlainText(), QStringLiteral("первая\nвторая\nтретья\nчетвертая"));
        QCOMPARE(memo[0]->blockCount(), 4);

        // Two breaks end this text. One closes the first line and the other leaves an empty second
        // line, so the box is expected to end in a single \n.
        m_dir->write(path, encodeWindows1251(QStringLiteral("снова «другая»\r\n\r\n")));
        clickRow(kMessage);
        QCOMPARE(memo[0]->toPlainText(), QStringLiteral("снова «другая»\n"));
        // The body tag file was not edited, so its box must still show what is on disk.
        QCOMPARE(memo[1]->toPlainText(), fileLines(actionPath(QStringLiteral("ppmb.act"))));

        // And by keyboard: away and back.
        QTest::keyClick(list, Qt::Key_Up);
        // Written while the row above is current, so only a new read on the way down can show this
        // text.
        m_dir->write(path, QByteArray("third\r\n"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(memo[0]->toPlainText(), QStringLiteral("third"));
    }

    // The arrow keys load each entry they pass, the first Down from no
    // choice included; the empty row changes nothing.
    void arrowKeys()
    {
        showDialog();
        QCOMPARE(QApplication::focusWidget(), list);
        // The first press goes from no current row to row 0, so 19 presses reach row 18.
        for (int row = 0; row < 19; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentRow(), row);
            verifyShows(row);
        }
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), kEmptyRow);
        // The empty row has no entry to compare with; what must still be shown is the last one
        // passed, row 18.
        verifyShows(kNewWindow);
        QCOMPARE(demonstrated(), samplePath(QStringLiteral("obw.html")));
        // The first Up leaves the empty row for row 18. That entry is already shown, and it has to
        // be right after the move as well.
        for (int row = 18; row >= 0; --row) {
            QTest::keyClick(list, Qt::Key_Up);
            verifyShows(row);
        }
        // End jumps from row 0 to the empty row, which loads nothing, so row 0 is still the one
        // shown. The Up after it has to load row 18 without having passed the rows between.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Up);
        verifyShows(kNewWindow);
        QCOMPARE(demonstrated(), samplePath(QStringLiteral("obw.html")));
    }

    // The dialog keeps reading under the directory that was current when it
    // was created.
    void directoryTakenAtCreation()
    {
        QTemporaryDir elsewhere;
        // Makes the folders a relative path needs and then the file, below the second directory.
        const auto writeThere = [&](const QString &relative, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(elsewhere.filePath(relative)).path());
            QFile file(elsewhere.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Decoys under the same relative names. Two are enough, because the entry chosen below has
        // no file for the body box.
        writeThere(QStringLiteral("actions/ppmh.act"), "elsewhere\r\n");
        writeThere(QStringLiteral("actions/ppmb.act"), "elsewhere\r\n");
        // The dialog was created in init() and is only shown now, so the change falls between the
        // two.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        showDialog();
        clickRow(kMessage);
        verifyShows(kMessage);
        // verifyShows() compares with the first directory's files; this makes sure that they
        // differ from the decoys, so that the comparison means something.
        QVERIFY(memo[0]->toPlainText() != QStringLiteral("elsewhere"));
        QCOMPARE(demonstrated(), samplePath(QStringLiteral("ppm.html")));
        // Leaves the second directory before the QTemporaryDir removes it at the end of the
        // function.
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void selectAllLinks_data()
    {
        QTest::addColumn<int>("box");
        QTest::newRow("head") << 0;
        QTest::newRow("body tag") << 1;
        QTest::newRow("body") << 2;
    }

    // "Выделить все" focuses its box and selects the whole text, and copies
    // nothing: the user's clipboard stays as it was.
    void selectAllLinks()
    {
        QFETCH(int, box);
        showDialog();
        clickRow(4); // fills all three boxes
        // Set after the row is chosen and before the link is clicked, so a copy made by the link
        // would replace it.
        QGuiApplication::clipboard()->setText(QStringLiteral("буфер пользователя"));
        click(selectAll[box]);
        QCOMPARE(QApplication::focusWidget(), memo[box]);
        const QTextCursor cursor = memo[box]->textCursor();
        QCOMPARE(cursor.selectionStart(), 0);
        // characterCount() includes the block separator that a document has at its end, which is
        // no part of the text. A text of 5 characters counts 6, and its last position is 5.
        QCOMPARE(cursor.selectionEnd(), memo[box]->document()->characterCount() - 1);
        // A cursor's selected text has the paragraph separator between blocks where toPlainText()
        // has \n, so the two are brought to the same form.
        QCOMPARE(cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'), memo[box]->toPlainText());
        for (int other = 0; other < 3; ++other) {
            if (other != box)
                QVERIFY(!memo[other]->textCursor().hasSelection());
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("буфер пользователя"));
        // The link must not change which entry is shown.
        QCOMPARE(group->title(), QString::fromUtf8(kEntries[4].caption));
    }

    // The boxes are for reading and copying: keys that would edit change
    // nothing, the copy key copies.
    void boxesCannotBeEdited()
    {
        showDialog();
        clickRow(kMessage);
        const QString before = boxTexts();
        QPlainTextEdit *edit = memo[0];
        // A real click gives the box the focus, as it would for a user about to type.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(QApplication::focusWidget(), edit);
        // A text to paste, so that Ctrl+V below would leave a trace if the box accepted it.
        QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
        QTest::keyClicks(edit, QStringLiteral("abc x"));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(edit, key);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Cut and Delete act on a selection, so everything is selected first; one that worked
        // would empty the box. Undo then must not change anything either.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxTexts(), before);

        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        // The whole file was selected, so the clipboard is compared with the text read from disk
        // and not with the box.
        QCOMPARE(QGuiApplication::clipboard()->text(), fileLines(actionPath(QStringLiteral("ppmh.act"))));
        QCOMPARE(boxTexts(), before);
    }

    // What the copy key copies is the file's text character for character:
    // no-break spaces, tabs and the code page's typographic signs included.
    void copyKeepsEveryCharacter()
    {
        showDialog();
        // Written before the row is chosen, as the files are read on choice. The literal is split
        // after the first escape because the zeros that follow are hexadecimal digits and would be
        // read as part of it.
        m_dir->write(QStringLiteral("actions/ppmh.act"),
                     QByteArray("var a = \"1\xA0" "000\";\t// \xAB\xB9 5\x85\xBB\r\n\xE2\xF2\xEE\xF0\xE0\xFF\r\n"));
        const QString expected = fileLines(actionPath(QStringLiteral("ppmh.act")));
        // Guards the fixture: without a no-break space in the expected text, the comparison would
        // not test what it is for. toPlainText() turns such spaces into plain ones, so the
        // clipboard has to be compared with the file's own text.
        QVERIFY(expected.contains(QChar::Nbsp));
        clickRow(kMessage);
        click(selectAll[0]);
        QTest::keyClick(memo[0], Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        // Part of a line, by keyboard.
        QTest::keyClick(memo[0], Qt::Key_Home, Qt::ControlModifier);
        // Shift+End selects to the end of the line as it is laid out. The first line therefore has
        // to fit the box without wrapping, or less than the file's line would be copied.
        QTest::keyClick(memo[0], Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(memo[0], Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.section(u'\n', 0, 0));
    }

    // Closing only hides the dialog; F9 brings it back as it was, and
    // while it is shown F9 only brings it to the front.
    void stateKeptWhileHidden()
    {
        showDialog();
        clickRow(4);
        // Makes a selection in the second box, one more piece of state that has to outlast the
        // hiding.
        click(selectAll[1]);
        const QString boxes = boxTexts();
        mainWindow()->scriptActionsDialog()->close();
        QVERIFY(!mainWindow()->scriptActionsDialog()->isVisible());
        // F9 is sent to the main window, so that has to be the active one first.
        mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        QTest::keyClick(mainWindow(), Qt::Key_F9);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->scriptActionsDialog()));
        QCOMPARE(list->currentRow(), 4);
        verifyShows(4);
        QCOMPARE(boxTexts(), boxes);
        // The separators are not replaced here, so the comparison holds only while the body tag
        // file of row 4 is a single line.
        QCOMPARE(memo[1]->textCursor().selectedText(), memo[1]->toPlainText());
        QCOMPARE(demonstrated(), samplePath(QStringLiteral("count2.html")));

        // This time the dialog stays open behind the main window, and F9 has to make it active
        // again.
        mainWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        QTest::keyClick(mainWindow(), Qt::Key_F9);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->scriptActionsDialog()));
        int shown = 0;
        // Adds 1 for each visible top-level window of the dialog's class, so a second dialog
        // opened by F9 would give 2.
        for (QWidget *top : QApplication::topLevelWidgets())
            shown += qobject_cast<ScriptActionsDialog *>(top) && top->isVisible();
        QCOMPARE(shown, 1);
        verifyShows(4);
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. As the class with
// Q_OBJECT is defined in a source file, its moc file is included after it.
QTEST_MAIN(TestActionsDialog)
#include "tst_actionsdialog.moc"
