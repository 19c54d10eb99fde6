// The main window as the user meets it: layout, menus, status bar, the
// caret position text, the standard edit commands, Help and the dialogs.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "actions/scriptactionsdialog.h"
#include "app/aboutbox.h"
#include "metadata/metadatadialog.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// Walks the actions depth first and prints one line for each, with two more spaces for each
// submenu level, so a whole menu can be compared as one string. The text goes in unchanged, with
// its ampersands: an item with a shortcut inside "&Файл" comes out as "  Создать [Ctrl+N]", and an
// entry of a submenu there gets four spaces.
QString menuTree(const QList<QAction *> &actions, const QString &indent = QString())
{
    QString out;
    for (QAction *a : actions) {
        // Separators are handled first and skip the rest, as they have neither a caption nor a
        // shortcut to print.
        if (a->isSeparator()) {
            out += indent + QStringLiteral("-\n");
            continue;
        }
        out += indent + a->text();
        if (!a->shortcut().isEmpty())
            out += QStringLiteral(" [") + a->shortcut().toString() + u']';
        out += u'\n';
        // A submenu's entries follow directly after its own line, so their parent can be read from
        // the indent. An empty submenu adds nothing and looks like a plain item.
        if (QMenu *sub = a->menu())
            out += menuTree(sub->actions(), indent + QStringLiteral("  "));
    }
    return out;
}

} // namespace

// The tests act on the window w through key presses, clicks and actions looked up by object name,
// and mostly judge the outcome by the pane's text, the status panels or the clipboard. Data
// functions ending in _data only fill the table of rows for the test of the same name.
class TestMainWindow : public ProgramTest {
    Q_OBJECT


    void typeText(const QString &text) { QTest::keyClicks(w->RichEdit1, text); }
    // Reads the third panel, as panels are counted from 0. Its text is "line : column", both from
    // 0, with wrapped display lines counted as lines of their own.
    QString caretText() const { return w->panelText(2); }

    // Replaces the whole page and clears the modified flag, so the text a test starts from does
    // not count as the user's edit.
    void setText(const QString &text)
    {
        w->RichEdit1->setPlainText(text);
        w->RichEdit1->document()->setModified(false);
    }

private Q_SLOTS:

    void windowAndPane()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Тарм"));
        // The 435 pixels cover the central widget and the status bar together but not the menu
        // bar. With a status bar 23 high the central widget must be 412 high.
        QCOMPARE(w->centralWidget()->size(), QSize(674, 435 - w->statusBar()->height()));
        QVERIFY(w->RichEdit1->hasFocus());
        // QFontInfo tells which font the system really picked, while QFont would only repeat the
        // request. Liberation Mono is accepted because it commonly stands in for Courier New where
        // that is not installed.
        const QFontInfo font(w->RichEdit1->font());
        QVERIFY2(font.family() == QStringLiteral("Courier New") || font.family() == QStringLiteral("Liberation Mono"),
                 qPrintable(font.family()));
        QVERIFY(font.fixedPitch());
        QCOMPARE(font.pointSize(), 10);
        QCOMPARE(w->RichEdit1->palette().color(QPalette::Text), QColor(0, 0, 128));
        QCOMPARE(w->RichEdit1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // With lines wrapped at the pane's width nothing reaches past the right edge, so there is
        // nothing to scroll sideways to.
        QCOMPARE(w->RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Tab moves on instead of typing a tab character.
        QTest::keyClick(w->RichEdit1, Qt::Key_Tab);
        QVERIFY(!w->RichEdit1->toPlainText().contains(u'\t'));
    }

    // On a dark desktop scheme the pane keeps white paper, navy text and a
    // blue selection, which stays visible while another window is active.
    void paneColoursOnADarkScheme()
    {
        // The application palette is changed between stop() and start(), so the colours checked
        // belong to a program started with the dark scheme already in force. The pane must be
        // fetched from w after start(), not before.
        stop();
        const QPalette original = QApplication::palette();
        QPalette dark(QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Base, Qt::black);
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Highlight, Qt::darkGreen);
        QApplication::setPalette(dark);
        start();
        const QPalette pane = w->RichEdit1->palette();
        // Qt paints with the Inactive group once another window has the focus, so a colour set for
        // Active alone would let the dark scheme back in there.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(pane.color(group, QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
            QCOMPARE(pane.color(group, QPalette::Text), QColor(0x00, 0x00, 0x80));
            QCOMPARE(pane.color(group, QPalette::Highlight), QColor(0x31, 0x6A, 0xC5));
            QCOMPARE(pane.color(group, QPalette::HighlightedText), QColor(0xFF, 0xFF, 0xFF));
        }
        setText(QStringLiteral("<p>выделенный текст</p>"));
        w->RichEdit1->selectAll();
        // Another window takes the activation, so the grab below paints the selection as an
        // inactive window shows it.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        const QImage shown = w->RichEdit1->viewport()->grab().toImage();
        // The picture is already taken, so the original palette goes back before the two pixel
        // checks, either of which would leave the function on failure and pass the dark palette on
        // to later tests.
        QApplication::setPalette(original);
        // Counts the pixels that have exactly the selection colour. Smoothed letter edges blend
        // with it and do not match, so the check asks for more than 100 pixels instead of testing
        // one fixed point.
        int selected = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                selected += QColor(shown.pixel(x, y)) == QColor(0x31, 0x6A, 0xC5);
        QVERIFY2(selected > 100, qPrintable(QString::number(selected)));
        // The page is a single short line, so a point near the bottom right corner lies outside
        // the selection and must show plain paper.
        QCOMPARE(QColor(shown.pixel(shown.width() - 2, shown.height() - 2)), QColor(0xFF, 0xFF, 0xFF));
    }

    // The two lists give the controls in order from left to right, separators included. Adding,
    // removing or moving a control means changing them, since each position is computed from the
    // widths of the controls before it.
    void toolbarRowsAtDesignWidth()
    {
        const QStringList row1 = {"ToolButton2", "ToolButton1", "ToolButton3", "ToolButton4", "ToolButton38",
                                  "ToolButton5", "ToolButton34", "ToolButton35", "ToolButton31", "ToolButton32",
                                  "ToolButton33", "ToolButton6", "ToolButton7", "ToolButton8", "ToolButton9",
                                  "ToolButton10", "ToolButton11", "ToolButton12", "ToolButton13", "ToolButton14"};
        const QStringList row2 = {"ToolButton15", "ToolButton16", "ToolButton17", "ToolButton18", "ToolButton19",
                                  "ToolButton20", "ToolButton21", "ToolButton22", "ToolButton23", "ToolButton24",
                                  "ToolButton36", "ToolButton25", "ToolButton26", "ToolButton37", "ToolButton27",
                                  "ToolButton28", "ToolButton29", "ToolButton30"};
        // Adds up the widths along a row and expects every control to begin where the previous one
        // ends. A button, a separator and a button would stand at 0, 24 and 32. A failed check
        // returns only from the lambda, so the second row is still examined after the first has
        // failed.
        auto checkRow = [&](const QStringList &names, int y) {
            int x = 0;
            for (const QString &name : names) {
                const QWidget *c = w->control<QWidget>(name);
                QVERIFY2(c, qPrintable(name));
                QCOMPARE(c->y(), y);
                QCOMPARE(c->x(), x);
                // The lists do not mark separators. A control that is not a QToolButton is taken
                // for one and must be 8 wide instead of 24.
                const bool separator = !qobject_cast<const QToolButton *>(c);
                QCOMPARE(c->size(), separator ? QSize(8, 22) : QSize(24, 22));
                x += c->width();
            }
        };
        checkRow(row1, 0);
        checkRow(row2, 22);
        // Two rows of 22 make 44, and the pane begins right below them with no gap.
        QCOMPARE(w->ToolBar1->height(), 44);
        QCOMPARE(w->RichEdit1->y(), 44);
    }

    void buttonsSayWhatTheyDo()
    {
        // The buttons show only pictures, so the same hint has to serve as tooltip, status bar
        // text and the name a screen reader speaks. Searching by type leaves the separators out.
        for (QToolButton *b : w->ToolBar1->findChildren<QToolButton *>()) {
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(b->accessibleName(), b->toolTip());
            QCOMPARE(b->statusTip(), b->toolTip());
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        QCOMPARE(w->control<QToolButton>("ToolButton24")->toolTip(), QStringLiteral("Всавить флажок"));
        QCOMPARE(w->control<QToolButton>("ToolButton31")->toolTip(), QStringLiteral("Вырезать"));
        QCOMPARE(w->control<QToolButton>("ToolButton1")->toolTip(), QStringLiteral("Создать новый документ"));
    }

    void hintOfTheControlUnderThePointer()
    {
        QToolButton *link = w->control<QToolButton>("ToolButton18");
        // The hint arrives through events that follow the pointer's move, so the panel is polled
        // with QTRY_COMPARE instead of being read once.
        QTest::mouseMove(link, link->rect().center());
        QTRY_COMPARE(w->panelText(0), QStringLiteral("Гиперссылка"));
        // Moving on to the pane must also take the hint away again, leaving the first panel empty.
        QTest::mouseMove(w->RichEdit1->viewport(), QPoint(50, 50));
        QTRY_COMPARE(w->panelText(0), QString());
    }

    void menuTreeAndContextMenu()
    {
        // "Открыть в кодировке" lists every encoding.
        QString encodings;
        // The order counts as well as the names, because the list becomes part of one expected
        // string. Four spaces go before each name, as the entries lie two levels below the menu
        // bar.
        for (const char *name : {"Windows-1251", "UTF-8", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE", "UTF-32 BE",
                                 "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5", "x-mac-cyrillic", "Windows-1250",
                                 "Windows-1252", "Windows-1253", "Windows-1254", "Windows-1255", "Windows-1256",
                                 "Windows-1257", "Windows-1258", "Windows-874", "ISO-8859-2", "ISO-8859-3",
                                 "ISO-8859-4", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-10",
                                 "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "Macintosh", "GBK", "GB18030", "Big5",
                                 "EUC-JP", "ISO-2022-JP", "Shift_JIS", "EUC-KR"})
            encodings += QStringLiteral("    %1\n").arg(QLatin1String(name));
        // The encodings replace %1 and end with their own line break, so "Последние файлы" starts
        // a new line after them. No lines stand under that item, as it has no entries to print
        // here.
        const QString expected = QStringLiteral(
            "&Файл\n  Создать [Ctrl+N]\n  Открыть [Ctrl+O]\n  Открыть в кодировке\n%1  Последние файлы\n"
            "  Сохранить [Ctrl+S]\n  Сохранить как...\n  -\n  Выйти\n"
            "&Правка\n  Отменить [Ctrl+Z]\n  Повторить [Ctrl+Y]\n  -\n  Вырезать [Ctrl+X]\n  Копировать [Ctrl+C]\n"
            "  Вставить [Ctrl+V]\n  -\n  Выделить Все [Ctrl+A]\n  -\n  Закрывать теги\n"
            "Поис&к\n  Найти... [Ctrl+F]\n  Заменить... [Ctrl+H]\n  Найти далее [F3]\n  Найти ранее [Shift+F3]\n  -\n"
            "  Перейти к строке... [Ctrl+G]\n"
            "&Вид\n  Панели инструментов\n    Стандартная\n    Форматирование\n    Основные\n    Формы\n    Примечания\n  -\n"
            "  Номера строк\n"
            "Вс&тавка\n  Новый параграф\n  Пробел\n  Новая строка\n  Гиперссылка\n  Гиперссылка на почту\n"
            "  Вставить изображение\n  Вставить линию\n  -\n  Формы\n    Новая форма\n    Флажок\n    Переключатель\n"
            "    Кнопка\n    Поле\n    Поле multiline\n    Невидимое поле\n  -\n  Примечания\n    Вставить Java - скрипт\n"
            "    Комментарии\n"
            "&Редакторы\n  Дополнительных полей [F7]\n  Файлов CSS [F8]\n"
            "&Действия\n  Новое действие [F9]\n  -\n  Действия с ICQ\n    Добавить в ICQ\n    Отправить сообщение\n"
            "    Определить статус\n    Домашняя страница в ICQ\n  -\n  Добавить в избранное\n  Сделать стартовой\n"
            "Пр&осмотр\n  Просмотр [F5]\n  Просмотр вживую [Ctrl+F5]\n  Проверить страницу [Shift+F5]\n"
            "&Справка\n  Помощь [F1]\n  -\n  О программе\n").arg(encodings);
        QCOMPARE(menuTree(w->menuBar()->actions()), expected);
        // The context menu repeats some of the edit commands with their shortcuts, while
        // "Просмотр" appears here without the F5 it has in the main menu.
        QCOMPARE(menuTree(w->PopupMenu1->actions()),
                 QStringLiteral("Отменить [Ctrl+Z]\nВырезать [Ctrl+X]\nКопировать [Ctrl+C]\nВставить [Ctrl+V]\n"
                                "Выделить Все [Ctrl+A]\n-\nПросмотр\n"));
        // All five toolbar items start out checked. Their numbers return as the keys 30 to 34,
        // each with the value 1, in the options written at exit.
        for (const char *name : {"N30", "N31", "N32", "N33", "N34"})
            QVERIFY(w->control<QAction>(name)->isChecked());
        // Pictures where the menus show them.
        for (const char *name : {"N2", "N57", "N36", "N52", "N19", "N56", "N8"})
            QVERIFY2(!w->control<QAction>(name)->icon().isNull(), name);
        QVERIFY(!w->control<QMenu>("ICQ1")->icon().isNull());
        // Items of the context menu carry no pictures, even where the same command has one in the
        // main menu.
        for (QAction *a : w->PopupMenu1->actions())
            QVERIFY2(a->icon().isNull(), qPrintable(a->objectName()));
        // menuTree() prints every separator as "-", so these two are also looked up by name.
        QVERIFY(w->control<QAction>("N4")->isSeparator());
        QVERIFY(w->control<QAction>("N27")->isSeparator());
    }

    void rightClickOpensTheContextMenu()
    {
        // The right button's press, then the context menu request the
        // window system sends with it.
        QWidget *viewport = w->RichEdit1->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(40, 40));
        // The event needs the point twice: in the viewport's coordinates and on the screen, where
        // a popup is placed.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 40), viewport->mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(40, 40));
        QTRY_VERIFY(w->PopupMenu1->isVisible());
        // An open popup would take the mouse and keys meant for whatever is tested next.
        w->PopupMenu1->close();
    }

    void statusPanels()
    {
        // The fourth panel names the new page's format.
        QCOMPARE(w->panelText(3), QStringLiteral("Windows-1251 · CR LF"));
        // The design's widths at least, and room for the longest texts.
        const int widths[4] = {200, 50, 60, 50};
        // Finds the longest status tip among the window's actions, by number of characters, so a
        // new command with a longer hint is measured without any change here.
        QString longestHint;
        for (const QAction *action : w->findChildren<QAction *>())
            longestHint = std::max(longestHint, action->statusTip(), [](const QString &a, const QString &b) {
                return a.size() < b.size();
            });
        const QString longest[4] = {longestHint, QStringLiteral("Изменен"), QStringLiteral("~9999999 : 9999"),
                                    QStringLiteral("x-mac-cyrillic (угадано) · CR LF")};
        // Panels are numbered from 0 in panelText() and setPanelText() but from 1 in their object
        // names, so index 2 is StatusPanel3.
        for (int i = 0; i < 4; ++i) {
            QLabel *panel = w->statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i + 1));
            QVERIFY(panel->width() >= widths[i]);
            // Applies to the first panel alone, which must start with no hint; for the others the
            // second condition already holds.
            QVERIFY(panel->text().isEmpty() || i > 0);
            // Puts the longest text in and checks that the label is as wide as it asks to be and
            // that the text is narrower than the area inside its frame, so nothing is cut off.
            w->setPanelText(i, longest[i]);
            QVERIFY2(panel->width() >= panel->sizeHint().width(), qPrintable(longest[i]));
            QVERIFY(panel->fontMetrics().horizontalAdvance(longest[i]) < panel->contentsRect().width());
            // Leaves the panel empty. The checks after the loop rely on this: the second panel
            // must be blank before the first key is typed.
            w->setPanelText(i, QString());
        }
        QCOMPARE(w->panelText(1), QString());
        typeText(QStringLiteral("x"));
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        // Undo takes the typed letter back, yet the panel goes on saying "Изменен".
        QTest::keyClick(w->RichEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        // The loop emptied the format panel, and neither typing nor undo writes it again.
        QCOMPARE(w->panelText(3), QString());
    }

    void caretTextIsTheOldPositionForKeys()
    {
        setText(QStringLiteral("first\nsecond\nthird"));
        w->RichEdit1->moveCursor(QTextCursor::Start);
        QTest::keyClick(w->RichEdit1, Qt::Key_Down);
        QCOMPARE(caretText(), QStringLiteral("0 : 0"));
        QTest::keyClick(w->RichEdit1, Qt::Key_Right);
        QCOMPARE(caretText(), QStringLiteral("1 : 0"));
        QTest::keyClick(w->RichEdit1, Qt::Key_End);
        QCOMPARE(caretText(), QStringLiteral("1 : 1"));
        QTest::keyClick(w->RichEdit1, Qt::Key_Left);
        QCOMPARE(caretText(), QStringLiteral("1 : 6"));
    }

    void caretTextIsTheNewPositionForClicks()
    {
        setText(QStringLiteral("line zero\nline one\nline two\nline three\nline four"));
        // A cursor made from a block stands at its start, so adding 5 gives the place before
        // "three" in "line three", expected as 3 : 5.
        QTextCursor c(w->RichEdit1->document()->findBlockByNumber(3));
        c.setPosition(c.position() + 5);
        const QRect r = w->RichEdit1->cursorRect(c);
        // One pixel to the right of the caret's left edge falls on the near half of the next
        // letter, so the click lands at column 5 and not at a neighbour.
        QTest::mouseClick(w->RichEdit1->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
        QCOMPARE(caretText(), QStringLiteral("3 : 5"));
        // Commands that move the caret leave the text alone.
        w->control<QAction>("Action2")->trigger();
        QCOMPARE(caretText(), QStringLiteral("3 : 5"));
    }

    // After a find, a replacement and Go to line the panel shows where the
    // caret now is, as a key pressed there would.
    void caretTextAfterCommandsThatPlaceTheCaret_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("find") << "find" << "2 : 8";
        QTest::newRow("find backwards") << "find backwards" << "3 : 6";
        QTest::newRow("replace") << "replace" << "3 : 6";
        QTest::newRow("replace all before the caret") << "replace all" << "4 : 6";
        QTest::newRow("go to line") << "go to line" << "3 : 0";
    }
    void caretTextAfterCommandsThatPlaceTheCaret()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        setText(QStringLiteral("line zero\nline one\nline two\nline three\nline four"));
        EditorPane *pane = w->RichEdit1;
        // Puts the caret at the very start while the panel still shows 1 : 0, the position before
        // the Up key. None of the rows expects 1 : 0, so a command that failed to refresh the
        // panel would be noticed.
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_Down);
        QTest::keyClick(pane, Qt::Key_Up);
        QCOMPARE(caretText(), QStringLiteral("1 : 0"));
        if (command == u"go to line") {
            // The answer has to be queued before the key is pressed, because the modal dialog runs
            // its own event loop and the key press returns only after it closes.
            ModalScript answers;
            answers.then([](QDialog &dialog) {
                // The box counts lines from 1 and the panel from 0, so 4 here is shown as 3.
                dialog.findChild<QSpinBox *>()->setValue(4);
                return int(QDialog::Accepted);
            });
            QTest::keyClick(pane, Qt::Key_G, Qt::ControlModifier);
            // No answer left over proves that the dialog really appeared.
            QCOMPARE(answers.pending(), 0);
        } else {
            const bool replacing = command.startsWith(u"replace");
            // From the end of the page, at 4 : 9, each match lies before the caret. The one on the
            // last line shortens it by three characters, so the caret must move back to column 6.
            if (command == u"replace all")
                QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(pane, replacing ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
            auto *field = w->findChild<QLineEdit *>(QStringLiteral("FindText"));
            // Forward and backward searches both start from "t"; the forward one then goes on to
            // "two", so the search text also changes while it is being typed.
            QTest::keyClicks(field, command == u"replace all" ? QStringLiteral("line")
                                    : replacing               ? QStringLiteral("three")
                                                              : QStringLiteral("t"));
            if (command == u"find") {
                QTest::keyClicks(field, QStringLiteral("wo"));
                QTest::keyClick(field, Qt::Key_Return);
            } else if (command == u"find backwards") {
                QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
            } else {
                auto *replacement = w->findChild<QLineEdit *>(QStringLiteral("ReplaceText"));
                QTest::keyClicks(replacement, QStringLiteral("3"));
                if (command == u"replace") {
                    QTest::keyClick(field, Qt::Key_Return);   // selects the match
                    QTest::keyClick(replacement, Qt::Key_Return);   // replaces it
                } else {
                    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("ReplaceAll")), Qt::LeftButton);
                }
            }
        }
        QCOMPARE(caretText(), shown);
        // Shift alone moves nothing but makes the pane report its caret as for any key. The same
        // text again shows that the command had reported the true position.
        QTest::keyClick(pane, Qt::Key_Shift);
        QCOMPARE(caretText(), shown);
    }

    void wrappedLinesCountAsSeveral()
    {
        const QString longLine = QString(300, u'w');   // wider than the pane
        setText(longLine + QStringLiteral("\nafter"));
        const QTextBlock first = w->RichEdit1->document()->firstBlock();
        // The number of display lines depends on the font and the pane's width, so it is read from
        // the layout and used in the expected text instead of a fixed number.
        const int wrapped = first.layout()->lineCount();
        QVERIFY2(wrapped >= 2, "the long line should wrap");
        // A click on the second text line reports the lines above it.
        QTextCursor c(first.next());
        c.setPosition(c.position() + 2);
        const QRect r = w->RichEdit1->cursorRect(c);
        QTest::mouseClick(w->RichEdit1->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
        // If the long line takes 3 display lines, they are numbered 0 to 2 and the next line of
        // text is 3, so the click shows 3 : 2.
        QCOMPARE(caretText(), QStringLiteral("%1 : 2").arg(wrapped));
        // Within a wrapped line the column counts from the start of its display line.
        QTextCursor inside(first);
        // textStart() counts from the start of the block. This is the first block, which begins at
        // 0, so the sum is also a position in the document.
        inside.setPosition(first.layout()->lineAt(1).textStart() + 3);
        w->RichEdit1->setTextCursor(inside);
        // The caret was placed from code, so a Shift press is used to have its position reported
        // without moving it.
        QTest::keyClick(w->RichEdit1, Qt::Key_Shift);
        QCOMPARE(caretText(), QStringLiteral("1 : 3"));
    }

    void caretTextUsesTheSelectionEnd()
    {
        setText(QStringLiteral("abc\ndef"));
        QTextCursor c(w->RichEdit1->document());
        c.setPosition(6);
        c.setPosition(1, QTextCursor::KeepAnchor);   // selected backwards
        w->RichEdit1->setTextCursor(c);
        QTest::keyClick(w->RichEdit1, Qt::Key_Shift);
        QCOMPARE(caretText(), QStringLiteral("1 : 2"));
    }

    // The checks build on each other: the selection made here is cut, undo brings it back, and
    // Copy at the end takes the whole page. Moving a step changes what the later ones find.
    void editCommandAvailability()
    {
        QAction *cut = w->control<QAction>("EditCut1");
        QAction *copy = w->control<QAction>("EditCopy1");
        QAction *paste = w->control<QAction>("EditPaste1");
        QAction *undo = w->control<QAction>("EditUndo1");
        QAction *all = w->control<QAction>("EditSelectAll1");
        QToolButton *cutButton = w->control<QToolButton>("ToolButton31");
        QAction *cutItem = w->control<QAction>("N10");
        QAction *cutPopup = w->control<QAction>("N24");

        QVERIFY(!cut->isEnabled() && !copy->isEnabled());
        // The button, the menu item and the context menu item must all follow the state of the cut
        // command.
        QVERIFY(!cutButton->isEnabled() && !cutItem->isEnabled() && !cutPopup->isEnabled());
        QVERIFY(!undo->isEnabled());
        QVERIFY(all->isEnabled());

        // Selects one character, which turns out to be a line break when the button cuts it below.
        QTest::keyClick(w->RichEdit1, Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        QVERIFY(cutButton->isEnabled() && cutItem->isEnabled() && cutPopup->isEnabled());

        QGuiApplication::clipboard()->clear();
        // News of a clipboard change may come later through the event loop, so the paste command
        // is polled until it follows.
        QTRY_VERIFY(!paste->isEnabled());
        QVERIFY(!w->control<QAction>("N12")->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        QTRY_VERIFY(paste->isEnabled());
        QVERIFY(w->control<QAction>("N22")->isEnabled());

        // The commands act on the pane, from the toolbar and the menus.
        cutButton->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\n"));
        QVERIFY(undo->isEnabled());
        w->control<QAction>("N9")->trigger();
        // Undo has put back the line break that the button cut.
        QVERIFY(w->RichEdit1->toPlainText().endsWith(QStringLiteral("</html>\n")));
        w->control<QAction>("N25")->trigger();
        // characterCount() includes the closing paragraph mark that every Qt document has and that
        // cannot be selected, hence one less.
        QCOMPARE(w->RichEdit1->textCursor().selectedText().size(), w->RichEdit1->document()->characterCount() - 1);
        w->control<QAction>("N21")->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("<html>")));

        setText(QString());
        // An empty page has nothing to select.
        QVERIFY(!all->isEnabled());
    }

    // Qt's toPlainText() turns U+00A0 into an ordinary space, which would silently change a page
    // when text is copied. The test therefore compares the clipboard itself.
    void copyKeepsNoBreakSpaces()
    {
        setText(QStringLiteral("a\u00A0b\nc"));
        w->RichEdit1->selectAll();
        QTest::keyClick(w->RichEdit1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\u00A0b\nc"));
        w->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClick(w->RichEdit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->RichEdit1->document()->lastBlock().previous().text(), QStringLiteral("ca\u00A0b"));
    }

    void helpOpensThePageOfTheDataDirectory()
    {
        // The recorder has to exist before the key is pressed, so that it can note what gets
        // opened.
        OpenRecorder opened;
        QTest::keyClick(w, Qt::Key_F1);
        QCOMPARE(opened.paths(), QStringList{m_dir->path() + QStringLiteral("/help/index.html")});
    }

    // The document, Preview, dialog and Help keys answer from each of the
    // program's other windows too; the edit keys stay with the focused
    // control there.
    void mainKeysFromOtherWindows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        const std::pair<const char *, Qt::Key> keys[] = {
            {"F1", Qt::Key_F1}, {"F5", Qt::Key_F5}, {"F7", Qt::Key_F7}, {"F8", Qt::Key_F8}, {"F9", Qt::Key_F9}};
        // Four windows with five function keys and three Ctrl keys each make 32 rows. The result
        // column tells the test what to expect; for a function key it is simply the key's name.
        for (const char *from : {"Form2", "Form4", "Form5", "Form6"}) {
            for (const auto &[name, key] : keys)
                QTest::addRow("%s from %s", name, from) << from << int(key) << 0 << name;
            QTest::addRow("Ctrl+N from %s", from) << from << int(Qt::Key_N) << int(Qt::ControlModifier) << "new";
            QTest::addRow("Ctrl+O from %s", from) << from << int(Qt::Key_O) << int(Qt::ControlModifier) << "open";
            QTest::addRow("Ctrl+S from %s", from) << from << int(Qt::Key_S) << int(Qt::ControlModifier) << "save";
        }
    }
    void mainKeysFromOtherWindows()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        QWidget *window = nullptr;
        // The window is found by object name. The casts bring the different dialog classes to one
        // pointer type, which the list in the loop needs.
        for (QWidget *top : {static_cast<QWidget *>(w->metadataDialog()), static_cast<QWidget *>(w->styleSheetDialog()),
                             static_cast<QWidget *>(w->scriptActionsDialog()), static_cast<QWidget *>(w->aboutBox())})
            if (top->objectName() == from)
                window = top;
        QVERIFY(window);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // An unsaved change gives New and Open a reason to ask before they discard the page.
        w->RichEdit1->insertPlainText(QStringLiteral("изменено"));
        OpenRecorder opened;
        ModalScript answers;
        // Cancelling keeps the page as it is and lets the key press return. For function keys the
        // answer must stay unused.
        answers.then(cancel());
        // The key goes to the focused control, as a real one would, so the shortcut has to work
        // from inside it. The window itself serves only when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        const QStringList asked = answers.shown();
        // Help and Preview are judged by the path opened, the dialog keys by which window becomes
        // active, and the Ctrl keys by the title or question of the dialog shown.
        if (result == QLatin1String("F1"))
            QCOMPARE(opened.paths(), QStringList{m_dir->path() + QStringLiteral("/help/index.html")});
        else if (result == QLatin1String("F5"))
            QCOMPARE(opened.paths(), QStringList{m_dir->path() + QStringLiteral("/_tmf/temp.html")});
        else if (result == QLatin1String("F7"))
            QVERIFY(QTest::qWaitForWindowActive(w->metadataDialog()));
        else if (result == QLatin1String("F8"))
            QVERIFY(QTest::qWaitForWindowActive(w->styleSheetDialog()));
        else if (result == QLatin1String("F9"))
            QVERIFY(QTest::qWaitForWindowActive(w->scriptActionsDialog()));
        else if (result == QLatin1String("new") || result == QLatin1String("open"))
            QCOMPARE(asked, QStringList{QStringLiteral("Тарм | Документ изменен. Сохранить изменения?")});
        else
            QCOMPARE(asked, QStringList{QStringLiteral("Сохранение готовой страницы...")});
        // The capital F picks out the function keys, since the other results are "new", "open" and
        // "save". None of those keys may ask anything, even with the page changed.
        if (result.startsWith(u'F'))
            QCOMPARE(asked, QStringList());
    }

    // Ctrl+C in another window copies from its focused control, not the pane.
    void editKeysStayWithTheFocusedControl()
    {
        setText(QStringLiteral("текст страницы"));
        w->RichEdit1->selectAll();
        // The pane keeps its whole text selected and the clipboard starts empty, so a copy taken
        // from the wrong place would show up as the page's text.
        QGuiApplication::clipboard()->clear();
        auto *dialog = w->metadataDialog();
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *memo = dialogControl<QPlainTextEdit>(dialog, "Memo1");
        memo->setFocus();
        memo->setPlainText(QStringLiteral("описание"));
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("описание"));
    }

    void dialogsShowBesideTheMainWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");   // one of the dialog's own
        QTest::newRow("metadata") << "N19" << int(Qt::Key_F7) << "Button1";
        QTest::newRow("style sheet") << "CSS1" << int(Qt::Key_F8) << "ComboBox1";
        QTest::newRow("actions") << "N56" << int(Qt::Key_F9) << "ListBox1";
        // A key of 0 means that the dialog has no shortcut and is opened through its menu item.
        QTest::newRow("about") << "N66" << 0 << "Label1";
    }
    void dialogsShowBesideTheMainWindow()
    {
        QFETCH(QString, item);
        QFETCH(int, key);
        QFETCH(QString, control);
        QWidget *dialog = item == QStringLiteral("N19") ? static_cast<QWidget *>(mainWindow()->metadataDialog())
                          : item == QStringLiteral("CSS1") ? static_cast<QWidget *>(mainWindow()->styleSheetDialog())
                          : item == QStringLiteral("N56") ? static_cast<QWidget *>(mainWindow()->scriptActionsDialog())
                                                          : static_cast<QWidget *>(mainWindow()->aboutBox());
        // The dialog object can be fetched before it was ever opened, and fetching it must not
        // show it.
        QVERIFY(!dialog->isVisible());
        if (key)
            QTest::keyClick(w, Qt::Key(key));
        else
            w->control<QAction>(item)->trigger();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isWindow());
        // The main window has to stay usable while the dialog is open, so the dialog may neither
        // be modal nor disable it.
        QVERIFY(!dialog->isModal());
        QVERIFY(w->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Its controls show with it, the first time as any other.
        auto *inside = dialog->findChild<QWidget *>(control);
        QVERIFY2(inside, qPrintable(control));
        QVERIFY(inside->isVisible());
        // Back to the main window, then the same command brings the dialog
        // to the front again; still one window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->control<QAction>(item)->trigger();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Counts visible top-level windows other than the main one. Menus are left out because Qt
        // treats them as top-level widgets too. More than 1 would mean that the second command
        // opened another window.
        int shown = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != w && !qobject_cast<QMenu *>(top))
                ++shown;
        QCOMPARE(shown, 1);
        dialog->close();
        QVERIFY(!dialog->isVisible());
    }

    void exitClosesTheWindowAndWritesTheOptions()
    {
        // Nothing was edited, so the program closes without a question to answer.
        w->control<QAction>("N5")->trigger();
        QVERIFY(!w->isVisible());
        // The file is compared byte for byte, including the order of the keys and the CR LF line
        // ends. The values are those of a fresh start: every toolbar shown and num at 0.
        QCOMPARE(m_dir->read(QStringLiteral("_opt.conf")),
                 QByteArray("[main]\r\n30=1\r\n31=1\r\n32=1\r\n33=1\r\n34=1\r\nnum=0\r\n"));
    }
};

// Creates the application object and runs each private slot as a test. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
