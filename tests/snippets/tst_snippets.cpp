// The 29 snippet commands as the user meets them: each control inserts its
// template at the caret or over the selection, as one undo step, and never
// touches the user's clipboard, whatever it holds.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "snippets/snippetstore.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include <limits>
#include <memory>

using namespace testsupport;

namespace {

// The text of the main window's panel 1 once the page has been changed. startPage empties that
// panel, so finding this text there later proves that the insertion itself marked the page as
// changed.
const QString kModified = QStringLiteral("Изменен");

// One row of the table below. A toolbar button and a menu item that insert the same template share
// a slot, so their slot and text must stay equal in both rows.
struct Command {
    const char *control; // a toolbar button ("ToolButton…") or a menu item's action
    // Object name of the QLineEdit in the snippet store that holds the template; the test finds it
    // with findChild.
    const char *slot;
    // UTF-8, because the templates hold Cyrillic. The two names above are plain ASCII and are read
    // as Latin-1.
    const char *text;
};

// Every way a user reaches a snippet: the sixteen actions both from their
// toolbar button and from their Insert-menu item, the formatting buttons
// and the Actions-menu items.
const Command kCommands[] = {
    {"ToolButton15", "Edit1", "<p>Ваш текст</p>"},
    {"N36", "Edit1", "<p>Ваш текст</p>"},
    {"ToolButton16", "Edit2", "&nbsp; "},
    {"N37", "Edit2", "&nbsp; "},
    {"ToolButton17", "Edit3", "<br>"},
    {"N38", "Edit3", "<br>"},
    {"ToolButton18", "Edit4", "<a href=\"http://www.example.com\">Текст Ссылки</a> "},
    {"N39", "Edit4", "<a href=\"http://www.example.com\">Текст Ссылки</a> "},
    {"ToolButton19", "Edit5", "<a href=\"mailto:user@example.com\">Текст Ссылки на Почту</a> "},
    {"N40", "Edit5", "<a href=\"mailto:user@example.com\">Текст Ссылки на Почту</a> "},
    {"ToolButton20", "Edit6", "<img src=\"Путь до картинки\">"},
    {"N41", "Edit6", "<img src=\"Путь до картинки\">"},
    {"ToolButton21", "Edit7", "<hr>"},
    {"N42", "Edit7", "<hr>"},
    {"ToolButton23", "Edit8", "<form name=\"Имя Формы(Необязательно) \" method=\"post или get\" action=\"действие\">Сама форма </form>"},
    {"N47", "Edit8", "<form name=\"Имя Формы(Необязательно) \" method=\"post или get\" action=\"действие\">Сама форма </form>"},
    {"ToolButton24", "Edit9", "<input type=\"checkbox\" name=\"Имя\" value=\"checkbox\" checked-включен (без checked - невключен)>"},
    {"N48", "Edit9", "<input type=\"checkbox\" name=\"Имя\" value=\"checkbox\" checked-включен (без checked - невключен)>"},
    {"ToolButton36", "Edit10", "<input type=\"radio\" name=\"Имя\" value=\"radiobutton\" checked-включен (без checked - невключен)>"},
    {"N49", "Edit10", "<input type=\"radio\" name=\"Имя\" value=\"radiobutton\" checked-включен (без checked - невключен)>"},
    {"ToolButton25", "Edit11", "<input type=\"submit-передать (reset - очистить, button - другое)\" name=\"Имя\" value=\"Название\">"},
    {"N50", "Edit11", "<input type=\"submit-передать (reset - очистить, button - другое)\" name=\"Имя\" value=\"Название\">"},
    {"ToolButton26", "Edit12", "<input type=\"text\" (password - для скрытие текста) name=\"Имя поля\" size=\"размер\" value=\"Текст\" maxlength=\"макс. длина\">"},
    {"N51", "Edit12", "<input type=\"text\" (password - для скрытие текста) name=\"Имя поля\" size=\"размер\" value=\"Текст\" maxlength=\"макс. длина\">"},
    {"ToolButton37", "Edit16", "<textarea name=\"имя\" cols=\"длина\" rows=\"ширина\">Текст</textarea>"},
    {"multiline1", "Edit16", "<textarea name=\"имя\" cols=\"длина\" rows=\"ширина\">Текст</textarea>"},
    {"ToolButton27", "Edit13", "<input type=\"hidden\" name=\"Имя\" value=\"Значение\">"},
    {"N52", "Edit13", "<input type=\"hidden\" name=\"Имя\" value=\"Значение\">"},
    {"ToolButton29", "Edit14", "<script language=\"JavaScript\">Текст скрипта</script>"},
    {"Java1", "Edit14", "<script language=\"JavaScript\">Текст скрипта</script>"},
    {"ToolButton30", "Edit15", "<!--комментарий -->"},
    {"N53", "Edit15", "<!--комментарий -->"},
    {"ToolButton7", "dop1", "<div align=\"left\">Ваш текст</div>"},
    {"ToolButton8", "dop2", "<div align=\"center\">Ваш текст</div>"},
    {"ToolButton9", "dop3", "<div align=\"right\">Ваш текст</div>"},
    {"ToolButton10", "dop4", "<b>Ваш текст </b>"},
    {"ToolButton11", "dop5", "<i>Ваш текст </i>"},
    {"ToolButton12", "dop7", "<ol><li> Ваш текст1 </li><li> Ваш текст 2</li></ol>"},
    {"ToolButton13", "dop6", "<ul><li> Ваш текст1 </li><li> Ваш текст 2</li></ul>"},
    {"ICQ2", "Edit17", "<a href=\"http://wwp.icq.com/whitepages/add_me/1,,,00.icq?uin=Номер_ICQ&action=add\">Добавить в ICQ контакт лист</a>"},
    {"N62", "Edit18", "<a href=\"http://wwp.icq.com/whitepages/message_me/1,,,00.icq?uin=Номер_ICQ&action=message\">Нажмите для отправки сообщения</a>"},
    {"N63", "Edit19", "<img src=\"http://wwp.icq.com/whitepages/online/1,,,00.gif?icq=Номер_ICQ&img=5&online=\">"},
    {"ICQ3", "Edit20", "<a href=\"http://wwp.icq.com/wwp?Uin=Номер_ICQ\">Нажмите для перехода на домашнюю страницу ICQ пользователя</a>"},
    {"N59", "Edit22", "<a href=\"/\" onClick=\"window.external.AddFavorite(location.href,'Название вашего сайта');return false\">Добавить в закладки</a>"},
    {"N60", "Edit21", "<a href=\"/\" onClick=\"this.style.behavior='url(#default#homepage)'; this.setHomePage('http://www.example.com');\"> Сделать домашней страницей</a>"},
};

// What the clipboard offers, format by format, as bytes.
QMap<QString, QByteArray> clipboardBytes()
{
    // A QMap keeps its keys sorted, so two snapshots compare equal whatever order the formats are
    // listed in. It stays empty when nothing is offered.
    QMap<QString, QByteArray> out;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return out;
    // Qt's own image format gets an entry with no bytes: the snapshot records only that a picture
    // is offered. Its pixels have to be compared separately, as clipboardLeftAlone does with
    // image().
    for (const QString &format : data->formats())
        out.insert(format, format == QLatin1String("application/x-qt-image") ? QByteArray() : data->data(format));
    return out;
}

QImage noisyPicture(int width, int height)
{
    return noisyImage(width, height, QImage::Format_ARGB32, 7);
}

} // namespace

// Each test function, and each data row of one, runs between init and cleanup and so gets a
// freshly started program. The usual path is startPage to set text, caret and panels, then press
// to work a control, then checks on the page, the undo history, the panels and the clipboard. The
// clipboard belongs to the whole process and outlives the program under test, which is why cleanup
// empties it.
class TestSnippets : public ProgramTest {
    Q_OBJECT

    EditorPane *pane = nullptr;

    // Presses the control as a user would: a click on a toolbar button, the
    // item of a menu chosen.
    void press(const QString &control)
    {
        // The lookup by type decides which kind of control this is: "ToolButton15" is found as a
        // button, while "N36" is not and goes to the menu branch below.
        if (auto *button = mainWindow()->control<QToolButton>(control)) {
            QVERIFY2(button->isVisible(), qPrintable(control));
            QVERIFY(button->isEnabled());
            // No snippet control may carry a key shortcut. The menu branch checks the same for its
            // item.
            if (QAction *action = button->defaultAction())
                QVERIFY(action->shortcut().isEmpty());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            // An action is triggered directly, without opening its menu, so the focus stays where
            // it was. chosenFromOpenMenus covers the way through real menus, and
            // paneWithoutFocusInsertsNothing relies on the focus not moving here.
            auto *item = mainWindow()->control<QAction>(control);
            QVERIFY2(item, qPrintable(control));
            QVERIFY(item->isEnabled());
            QVERIFY(item->shortcut().isEmpty());
            item->trigger();
        }
    }

    // A page the user has not changed yet, the caret at a position.
    void startPage(const QString &text, int caret)
    {
        // Setting the whole text also resets the undo history. The later checks that nothing is
        // left to undo depend on starting from that empty history.
        pane->setPlainText(text);
        // textCursor() returns a copy, so the moved cursor has to be handed back to the pane to
        // take effect.
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(caret);
        pane->setTextCursor(cursor);
        // The panels are written last, so that whatever setting the text and caret put there is
        // overwritten. Panel 2 gets a marker text that an insertion must leave standing.
        mainWindow()->setPanelText(1, QString());
        mainWindow()->setPanelText(2, QStringLiteral("caret text"));
    }

    // Selects with the anchor at one position and the caret at the other; the caret ends at the
    // second argument.
    void select(int from, int to)
    {
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
    }

private Q_SLOTS:
    // The focus check is a precondition of nearly every test: without focus in the pane an
    // insertion does nothing, as paneWithoutFocusInsertsNothing shows.
    void init()
    {
        start();
        pane = w->RichEdit1;
        QVERIFY(pane->hasFocus());
    }

    // The clipboard is emptied while the program still runs, so that the next test cannot find
    // this one's contents on it.
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        stop();
    }

    void eachCommandInsertsItsTemplate_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("snippet");
        // Rows are named after the control, so a failure names the button or menu item at once.
        // Two rows for the same slot still have different names.
        for (const Command &c : kCommands)
            QTest::newRow(c.control) << QString::fromLatin1(c.control) << QString::fromLatin1(c.slot)
                                     << QString::fromUtf8(c.text);
    }

    void eachCommandInsertsItsTemplate()
    {
        QFETCH(QString, control);
        QFETCH(QString, slot);
        QFETCH(QString, snippet);
        // The store's slot holds the template, a single line. The store makes
        // its slots at the first insertion; the test looks before that.
        mainWindow()->snippetStore()->ensureControls();
        // Compares the store with the table first. If a template was changed in only one of them,
        // the test fails here and not in the page comparisons below.
        QCOMPARE(mainWindow()->snippetStore()->findChild<QLineEdit *>(slot)->text(), snippet);
        // A non-breaking space, a CR LF pair and a trailing space: a text document turns the first
        // two into a plain space and a single line feed. A clipboard saved and restored through a
        // text widget would therefore come back different.
        const QString user = QStringLiteral("скопировано\u00A0пользователем\r\nвторая строка ");
        QGuiApplication::clipboard()->setText(user);

        // At the caret, nothing selected.
        const QString page = QStringLiteral("<html>\n<body>текст</body>\n</html>");
        // Position 13 is just after "<body>": six characters of "<html>", one line break and six
        // of "<body>".
        startPage(page, 13);
        press(control);
        QCOMPARE(pane->toPlainText(), page.left(13) + snippet + page.mid(13));
        // The caret ends right behind the template. For "<br>" that is 13 + 4 = 17.
        QCOMPARE(pane->textCursor().position(), 13 + int(snippet.size()));
        QVERIFY(!pane->textCursor().hasSelection());
        // The page had three lines and still has three, so the template brought no line break with
        // it.
        QCOMPARE(pane->document()->blockCount(), 3);
        QCOMPARE(mainWindow()->panelText(1), kModified);
        QCOMPARE(mainWindow()->panelText(2), QStringLiteral("caret text"));
        // Clicking a toolbar button must not take the focus from the pane, or the user could not
        // type on after the snippet.
        QCOMPARE(QApplication::focusWidget(), pane);
        QCOMPARE(QGuiApplication::clipboard()->text(), user);
        // One undo takes the whole insertion back, and nothing before it.
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane->toPlainText(), page);
        // startPage left no history, so an undo step still available here would mean that the
        // insertion had been recorded as several steps.
        QVERIFY(!pane->document()->isUndoAvailable());

        // Over a selection: the template takes the selected word's place
        // and does not wrap it.
        startPage(page, 0);
        // Positions 13 to 18 cover the five letters of the word between the body tags.
        select(13, 18);
        press(control);
        QCOMPARE(pane->toPlainText(), page.left(13) + snippet + page.mid(18));
        QCOMPARE(pane->textCursor().position(), 13 + int(snippet.size()));
        QCOMPARE(QGuiApplication::clipboard()->text(), user);
        // The removal of the word and the insertion of the template must form one step: a single
        // undo brings the word back and takes the template out.
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pane->toPlainText(), page);
        QVERIFY(!pane->document()->isUndoAvailable());

        // The store stays out of sight and its slot unchanged.
        QVERIFY(!mainWindow()->snippetStore()->isVisible());
        // The slot is only read by an insertion. A changed slot would spoil the next use of the
        // same command.
        QCOMPARE(mainWindow()->snippetStore()->findChild<QLineEdit *>(slot)->text(), snippet);
    }

    // One row for each kind of content; the row's value picks the branch that fills the clipboard
    // in the test.
    void clipboardLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("html and text") << "html";
        QTest::newRow("picture") << "picture";
        QTest::newRow("files") << "files";
        QTest::newRow("private type") << "private";
        QTest::newRow("empty") << "empty";
    }

    void clipboardLeftAlone()
    {
        QFETCH(QString, kind);
        // An earlier insertion, with other text on the clipboard then, leaves
        // nothing behind that could come back in place of what the user
        // copied since.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier text"));
        press(QStringLiteral("N36"));

        const QImage picture = noisyPicture(64, 48);
        auto *data = new QMimeData;
        if (kind == QLatin1String("text")) {
            // Characters that a detour through a text document would alter: a non-breaking space,
            // CR LF and a paragraph separator, with a tab and a trailing space besides.
            data->setText(QStringLiteral("a\u00A0b\r\nв\tг\u2029 "));
        } else if (kind == QLatin1String("html")) {
            // Both formats are set by hand, so the clipboard has to keep two separate entries and
            // not just one text.
            data->setHtml(QStringLiteral("<p><b>жирный</b>&nbsp;текст</p>"));
            data->setText(QStringLiteral("жирный\u00A0текст"));
        } else if (kind == QLatin1String("picture")) {
            data->setImageData(picture);
        } else if (kind == QLatin1String("files")) {
            data->setUrls({QUrl::fromLocalFile(m_dir->file("a.html")), QUrl::fromLocalFile(m_dir->file("б.png"))});
        } else if (kind == QLatin1String("private")) {
            // The length is given because the data begins with a zero byte; without it the array
            // would end there and be empty. The nine bytes are the three escapes and the six
            // characters of " bytes".
            data->setData(QStringLiteral("application/x-other-program"), QByteArray("\0\x01\xff bytes", 9));
            data->setData(QStringLiteral("text/x-moz-url"), QByteArray("h\0t\0t\0p\0", 8));
        }
        if (kind == QLatin1String("empty")) {
            // setMimeData takes ownership of the object, but this branch never calls it, so the
            // object has to be deleted here.
            delete data;
            QGuiApplication::clipboard()->clear();
        } else {
            QGuiApplication::clipboard()->setMimeData(data);
        }
        const QMap<QString, QByteArray> before = clipboardBytes();
        // Guards the comparison below: two empty snapshots would be equal and prove nothing, so
        // only the "empty" row may have one.
        QCOMPARE(before.isEmpty(), kind == QLatin1String("empty"));

        startPage(QStringLiteral("<body></body>"), 6);
        press(QStringLiteral("ToolButton10"));
        QCOMPARE(pane->toPlainText(), QStringLiteral("<body><b>Ваш текст </b></body>"));
        QCOMPARE(clipboardBytes(), before);
        // The snapshot holds no bytes for Qt's own image format, so the pixels are compared here.
        if (kind == QLatin1String("picture"))
            QCOMPARE(QGuiApplication::clipboard()->image(), picture);
        if (kind == QLatin1String("empty"))
            QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    // The store's holding buffer is never used: no copy of the user's
    // clipboard is kept anywhere.
    void bufferStaysEmpty()
    {
        QPlainTextEdit *buffer = mainWindow()->snippetStore()->buffer();
        QGuiApplication::clipboard()->setText(QStringLiteral("первый"));
        press(QStringLiteral("ToolButton15"));
        // A picture replaces the text between the two insertions, so both a text and an image have
        // had the chance to end up in the buffer.
        QGuiApplication::clipboard()->setImage(noisyPicture(8, 8));
        press(QStringLiteral("ToolButton17"));
        QVERIFY(buffer->toPlainText().isEmpty());
        QVERIFY(!buffer->isVisible());
        // This test does not set the page with startPage, so only the end of the text is compared.
        // It shows that both insertions took place, without which an empty buffer would mean
        // nothing.
        QVERIFY(pane->toPlainText().endsWith(QStringLiteral("<p>Ваш текст</p><br>")));
    }

    void twoInsertionsInARow()
    {
        const QString user = QStringLiteral("T");
        QGuiApplication::clipboard()->setText(user);
        // With an empty page the whole text consists of the insertions, and the caret must end at
        // its very end.
        startPage(QString(), 0);
        press(QStringLiteral("ToolButton17"));
        QCOMPARE(QGuiApplication::clipboard()->text(), user);
        press(QStringLiteral("N39"));
        QCOMPARE(pane->toPlainText(), QStringLiteral("<br><a href=\"http://www.example.com\">Текст Ссылки</a> "));
        QCOMPARE(pane->textCursor().position(), int(pane->toPlainText().size()));
        QCOMPARE(QGuiApplication::clipboard()->text(), user);
        // Each insertion is an undo step of its own.
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        // Only the link is gone. Had the two insertions been merged into one step, the page would
        // be empty now.
        QCOMPARE(pane->toPlainText(), QStringLiteral("<br>"));
        // The user's own paste still gives the user's text.
        QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
        // Undo left the caret behind "<br>", so the pasted letter follows it.
        QCOMPARE(pane->toPlainText(), QStringLiteral("<br>T"));
    }

    void paneWithoutFocusInsertsNothing()
    {
        auto *data = new QMimeData;
        data->setHtml(QStringLiteral("<i>курсив</i>"));
        data->setText(QStringLiteral("курсив"));
        QGuiApplication::clipboard()->setMimeData(data);
        const QMap<QString, QByteArray> before = clipboardBytes();
        startPage(QStringLiteral("<html>"), 6);

        // A second top-level window takes the activation, and with it the focus, away from the
        // pane.
        QWidget other;
        other.setWindowTitle(QStringLiteral("другое окно"));
        other.resize(200, 100);
        other.show();
        // Activation comes from the window system later than show(), so the test waits for it
        // before it checks the focus.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!pane->hasFocus());
        // Menu items are used here because press triggers them without a click, which leaves the
        // other window active.
        press(QStringLiteral("N39"));
        press(QStringLiteral("N59"));
        QCOMPARE(pane->toPlainText(), QStringLiteral("<html>"));
        // Nothing was inserted, so the page must not be marked as changed either: panel 1 is still
        // as empty as startPage left it.
        QCOMPARE(mainWindow()->panelText(1), QString());
        QVERIFY(!pane->document()->isUndoAvailable());
        QCOMPARE(clipboardBytes(), before);
        // The attempt must not bring the main window to the front.
        QVERIFY(QApplication::activeWindow() == &other);
    }

    void hiddenToolbarGroupKeepsItsMenuItems()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("T"));
        startPage(QString(), 0);
        // This item hides the toolbar group that holds ToolButton18; the next line makes sure of
        // that, since the menu items would prove nothing with the button still there.
        mainWindow()->control<QAction>(QStringLiteral("N32"))->trigger();
        QVERIFY(!mainWindow()->control<QToolButton>(QStringLiteral("ToolButton18"))->isVisible());
        press(QStringLiteral("N39"));
        press(QStringLiteral("N37"));
        QCOMPARE(pane->toPlainText(), QStringLiteral("<a href=\"http://www.example.com\">Текст Ссылки</a> &nbsp; "));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T"));
    }

    // Menus really opened: the focus is back in the pane by the time the
    // chosen item runs, so the snippet goes in.
    void chosenFromOpenMenus()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("T"));
        startPage(QString(), 0);
        QMenuBar *bar = mainWindow()->menuBar();
        // Opens a menu with a click on the bar and clicks an item in it. The geometries are
        // relative to the bar and to the menu, which are also the widgets clicked. The waits run
        // the event loop until the menu has opened and then closed.
        auto choose = [&](const char *menuName, const char *itemName) {
            QMenu *menu = mainWindow()->findChild<QMenu *>(QLatin1String(menuName));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            QTRY_VERIFY(menu->isVisible());
            QAction *item = mainWindow()->control<QAction>(QLatin1String(itemName));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            QTRY_VERIFY(!menu->isVisible());
        };
        choose("N35", "N39");
        choose("N20", "N60");
        // From the keyboard: Alt, across to "Вставка" (the fifth menu, after
        // "Поиск"), open it, take its first item.
        QTest::keyClick(bar, Qt::Key_Alt);
        // Alt starts at the first menu, so four steps to the right reach the fifth. The focus
        // widget is asked for again at each step because the key must go to whichever widget has
        // the focus then.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(QApplication::activePopupWidget());
        // The opened menu has its first item highlighted, so Return chooses it: the paragraph
        // template that ends the expected text.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);

        // The three snippets stand in the order they were chosen, each one inserted where the one
        // before left the caret.
        QCOMPARE(pane->toPlainText(),
                 QStringLiteral("<a href=\"http://www.example.com\">Текст Ссылки</a> "
                                "<a href=\"/\" onClick=\"this.style.behavior='url(#default#homepage)'; "
                                "this.setHomePage('http://www.example.com');\"> Сделать домашней страницей</a>"
                                "<p>Ваш текст</p>"));
        QCOMPARE(QApplication::focusWidget(), pane);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T"));
    }

    void largeClipboardLeftAlone()
    {
        QString text;
        const QString line = QStringLiteral("Строка\u00A0с неразрывным пробелом\r\nи\tтабуляцией\n");
        // The size counts UTF-16 units of two bytes, so the text takes a little over 8 MB in
        // memory.
        while (text.size() < 4 * 1024 * 1024)
            text += line;
        startPage(QStringLiteral("<body></body>"), 6);
        QGuiApplication::clipboard()->setText(text);
        press(QStringLiteral("ToolButton18"));
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QVERIFY(mainWindow()->snippetStore()->buffer()->toPlainText().isEmpty());

        // At four bytes a pixel this picture is 3000 × 2000 × 4 = 24,000,000 bytes.
        const QImage picture = noisyPicture(3000, 2000);
        QGuiApplication::clipboard()->setImage(picture);
        press(QStringLiteral("N59"));
        QCOMPARE(QGuiApplication::clipboard()->image(), picture);
        // The second snippet follows the first, though the clipboard was replaced in between: the
        // caret stayed behind the first template.
        QCOMPARE(pane->toPlainText(),
                 QStringLiteral("<body><a href=\"http://www.example.com\">Текст Ссылки</a> "
                                "<a href=\"/\" onClick=\"window.external.AddFavorite(location.href,"
                                "'Название вашего сайта');return false\">Добавить в закладки</a></body>"));
    }

    void insertionIntoLargePageIsFast()
    {
        QString page;
        const QString pageLine = QStringLiteral("<p>абвгд ejklm 0123456789 абвгд ejklm 0123456789 абвгд</p>\n");
        // The loop below stops at most one line past the limit, so this reserve spares it any
        // reallocation.
        page.reserve(20 * 1024 * 1024 + pageLine.size());
        while (page.size() < 20 * 1024 * 1024)
            page += pageLine;
        // Dividing and multiplying by the line length rounds down to the start of a line. A line
        // has 59 characters, the page 355,450 lines or 20,971,550 characters, so the middle is
        // 177,725 × 59 = 10,485,775.
        const int middle = int(page.size() / 2 / pageLine.size() * pageLine.size());
        startPage(page, middle);
        QGuiApplication::clipboard()->setText(QStringLiteral("T"));

        // One pass over the page's text, the least that anything
        // proportional to the page would cost; the best of three.
        QElapsedTimer clock;
        // Starts at the largest value, so that the first measurement always replaces it. The
        // smallest time is kept because other load on the machine can only make a run slower.
        qint64 pass = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            clock.restart();
            const QString whole = pane->toPlainText();
            pass = qMin(pass, clock.elapsed());
            QCOMPARE(whole.size(), page.size());
        }
        qint64 insertion = std::numeric_limits<qint64>::max();
        // All five insertions stay in the page, each behind the one before; the checks below count
        // on exactly five.
        for (int i = 0; i < 5; ++i) {
            clock.restart();
            press(QStringLiteral("ToolButton17"));
            insertion = qMin(insertion, clock.elapsed());
        }
        // A block's text does not include its line break, so the last character of the line is cut
        // off for the comparison.
        QCOMPARE(pane->document()->findBlock(middle).text(), QStringLiteral("<br><br><br><br><br>") + pageLine.chopped(1));
        // Five times the four characters of "<br>" make 20.
        QCOMPARE(pane->textCursor().position(), middle + 20);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T"));
        // The limit is relative, so it holds on slow and fast machines alike. With a pass of 40 ms
        // the best insertion may take 9 ms, but not 10, since 10 × 4 is not below 40.
        QVERIFY2(insertion * 4 < pass, qPrintable(QStringLiteral("insertion %1 ms, one pass over the page %2 ms")
                                                      .arg(insertion).arg(pass)));
    }
};

// Makes the application object and runs the private slots as tests. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
