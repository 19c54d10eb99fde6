// The style sheet dialog as the user meets it: its controls, their lists and
// first values, the tab order, what each kind of field accepts, and hiding
// and showing again with everything kept.

#include "styledialog.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QListView>

using namespace styledialog;

namespace {

const QStringList families = {"Arial, Helvetica, sans-serif", "Times New Roman, Times, serif",
                              "Courier New, Courier, mono", "Georgia, Times New Roman, Times, serif",
                              "Verdana, Arial, Helvetica, sans-serif", "Geneva, Arial, Helvetica, san-serif"};
const QStringList sizes = {"9",       "10",      "12",    "14",     "16",    "18",
                           "24",      "36",      "xx-small", "x-small", "small", "medium",
                           "large",   "x-large", "xx-large", "smaller", "larger"};
const QStringList styles = {"normal", "italic", "oblique"};
const QStringList decorations = {"Подчеркивание", "Зачеркивание", "Нет"};
const QStringList lineHeights = {"normal", "Введите"};

QStringList itemsOf(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The control that has the focus, named as the user sees it: the line of an
// editable list counts as the list, the tab bar as the page control.
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("<none>");
    if (qobject_cast<QComboBox *>(w->parentWidget()))
        w = w->parentWidget();
    if (qobject_cast<QTabBar *>(w))
        w = w->parentWidget();
    return w->objectName();
}

} // namespace

using testsupport::mainWindow;

class TestStyleForm : public testsupport::ProgramTest {
    Q_OBJECT
public:
    TestStyleForm() : ProgramTest(Data::None, Window::Hidden) {}

private Q_SLOTS:
    void cleanup()
    {
        m_program.reset();
        // Nothing here writes a file.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        stop();
    }

    void formAndButtons()
    {
        QCOMPARE(mainWindow()->styleSheetDialog()->windowTitle(), QStringLiteral("Редактор файлов CSS"));
        QVERIFY(mainWindow()->styleSheetDialog()->windowFlags() & Qt::Dialog);
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());
        const std::pair<const char *, QString> buttons[] = {
            {"BitBtn1", "OK"}, {"BitBtn2", "Отменить"}, {"Button1", "Демонстрация"}};
        for (const auto &[name, text] : buttons) {
            auto *button = find<QPushButton>(name);
            QCOMPARE(button->text(), text);
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
        auto *pages = find<QTabWidget>("PageControl1");
        QCOMPARE(pages->count(), 5);
        const QStringList captions = {"Основной", "Ссылка", "Посещенная ссылка", "Активная ссылка",
                                      "При наведении мыши"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QCOMPARE(pages->currentIndex(), 0);
    }

    // Each tab: its six rows top to bottom, label and control, lists and
    // first values.
    void rows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("lists"); // family, size, style, decoration, line height
        QTest::addColumn<int>("colour");
        QTest::newRow("Основной") << 0 << QStringList{"Label1", "Label3", "Label4", "Label2", "Label6", "Label5"}
                                  << QList<int>{1, 2, 3, 5, 4} << 1;
        for (int tab = 1; tab < 5; ++tab) {
            QStringList labels;
            for (int i = 0; i < 6; ++i)
                labels << QStringLiteral("Label%1").arg(7 + 6 * (tab - 1) + i);
            const int first = 1 + 5 * tab;
            QTest::newRow(qPrintable(QStringLiteral("TabSheet%1").arg(tab + 1)))
                << tab << labels << QList<int>{first, first + 1, first + 2, first + 3, first + 4} << tab + 1;
        }
    }
    void rows()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, lists);
        QFETCH(int, colour);
        QWidget *page = find<QTabWidget>("PageControl1")->widget(tab);
        QComboBox *family = combo(lists[0]), *size = combo(lists[1]), *style = combo(lists[2]);
        QComboBox *decoration = combo(lists[3]), *lineHeight = combo(lists[4]);
        QLineEdit *colourEdit = edit(colour);
        const QList<QWidget *> controls = {family, size, style, colourEdit, decoration, lineHeight};
        const QStringList captions = {"Шрифт:", "Размер:", "Стиль:", "Цвет: ", "Оформление:", "Длинна линии:"};
        int lastTop = -1;
        for (int row = 0; row < 6; ++row) {
            auto *label = find<QLabel>(qPrintable(labels[row]));
            QCOMPARE(label->text(), captions[row]);
            QCOMPARE(label->parentWidget(), page);
            QCOMPARE(controls[row]->parentWidget(), page);
            QCOMPARE(label->buddy(), controls[row]);
            QVERIFY(label->geometry().right() < controls[row]->x());
            QVERIFY(controls[row]->y() > lastTop);
            lastTop = controls[row]->y();
        }
        const std::pair<QComboBox *, QStringList> fixed[] = {
            {family, families}, {size, sizes}, {style, styles}, {decoration, decorations}};
        for (const auto &[list, items] : fixed) {
            QCOMPARE(itemsOf(list), items);
            QVERIFY(!list->isEditable());
            QCOMPARE(list->currentIndex(), -1);
            QCOMPARE(list->currentText(), QString());
        }
        QCOMPARE(itemsOf(lineHeight), lineHeights);
        QVERIFY(lineHeight->isEditable());
        QCOMPARE(lineHeight->currentText(), QStringLiteral("normal"));
        QCOMPARE(colourEdit->text(), QStringLiteral("#"));
    }

    // Tab walks the buttons, the tab bar, the open tab's six fields in the
    // tab's own order and the demonstration button, and comes round again.
    void tabOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("Основной") << 0
                                  << QStringList{"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "Edit1", "ComboBox5"};
        QTest::newRow("Ссылка") << 1
                                << QStringList{"ComboBox6", "ComboBox7", "ComboBox8", "Edit2", "ComboBox9", "ComboBox10"};
        QTest::newRow("При наведении мыши")
            << 4 << QStringList{"ComboBox21", "ComboBox22", "ComboBox23", "Edit5", "ComboBox24", "ComboBox25"};
    }
    void tabOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, fields);
        QVERIFY(showWithF8());
        mainWindow()->styleSheetDialog()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->styleSheetDialog()));
        openTab(tab);
        find<QPushButton>("BitBtn1")->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < 11; ++i) {
            walked << focusName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(walked, QStringList({"BitBtn1", "BitBtn2", "PageControl1"}) + fields
                             + QStringList({"Button1", "BitBtn1"}));
    }

    // A fixed list starts empty, takes items from the keyboard and the mouse
    // and never goes back to empty; free text does not get in.
    void fixedLists()
    {
        QVERIFY(showWithF8());
        QComboBox *family = combo(1);
        QTest::keyClick(family, Qt::Key_Up);
        QCOMPARE(family->currentText(), QString()); // nothing above nothing
        QTest::keyClick(family, Qt::Key_Down);
        QCOMPARE(family->currentText(), families[0]);
        QTest::keyClick(family, Qt::Key_Up);
        QTest::keyClick(family, Qt::Key_Home);
        QTest::keyClick(family, Qt::Key_PageUp);
        QTest::keyClick(family, Qt::Key_Delete);
        QTest::keyClick(family, Qt::Key_Backspace);
        QCOMPARE(family->currentText(), families[0]);
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(family, "V"); // the first item that starts so
        QCOMPARE(family->currentText(), families[4]);
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(family, "zz");
        QCOMPARE(family->currentText(), families[4]);
        QVERIFY(!family->lineEdit());

        // The mouse: open the list, click "36".
        QComboBox *size = combo(2);
        size->showPopup();
        QAbstractItemView *view = size->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = view->visualRect(view->model()->index(7, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!view->window()->isVisible());
        QCOMPARE(size->currentText(), QStringLiteral("36"));
    }

    void colourField()
    {
        QLineEdit *colour = edit(1);
        type(colour, "#12345678");
        QCOMPARE(colour->text(), QStringLiteral("#123456"));
        type(colour, "ab cd e");
        QCOMPARE(colour->text(), QStringLiteral("ab cd e"));
        type(colour, "");
        QCOMPARE(colour->text(), QString());
    }

    // Any typed text stays exactly as typed, of any length; the list's items
    // come in whole when picked; nothing is added to the list.
    void lineHeightField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("capital") << "Normal";
        QTest::newRow("a prefix of an item") << "n";
        QTest::newRow("a prefix of the other") << "Вв";
        QTest::newRow("with a unit") << "12px";
        QTest::newRow("nothing") << "";
        QTest::newRow("long") << QString(300, u'9');
    }
    void lineHeightField()
    {
        QFETCH(QString, typed);
        QComboBox *lineHeight = combo(4);
        type(lineHeight, typed);
        QTest::keyClick(lineHeight->lineEdit(), Qt::Key_Return);
        QCOMPARE(lineHeight->currentText(), typed);
        QCOMPARE(itemsOf(lineHeight), lineHeights);

        QTest::keyClick(lineHeight, Qt::Key_Down);
        QCOMPARE(lineHeight->currentText(), QStringLiteral("Введите"));
    }

    // A pasted text with a line break would split a line of the style sheet:
    // the single-line fields refuse it; a one-line paste goes in.
    void pastedLineBreaks()
    {
        QLineEdit *fields[] = {edit(2), combo(10)->lineEdit()};
        for (QLineEdit *field : fields) {
            const QString before = field->text();
            QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2"));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), before);
            QGuiApplication::clipboard()->setText(QStringLiteral("2\n"));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), before);
            QGuiApplication::clipboard()->setText(QStringLiteral("#ABC"));
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), before + QStringLiteral("#ABC"));
        }
    }

    // "Отменить" and the close box hide the dialog; F8 brings back the same
    // tab and every value as left.
    void hidingKeepsEverything_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Отменить") << false;
        QTest::newRow("close box") << true;
    }
    void hidingKeepsEverything()
    {
        QFETCH(bool, closeBox);
        QVERIFY(showWithF8());
        const QPoint placed = mainWindow()->styleSheetDialog()->pos();
        openTab(2);
        QVERIFY(pick(combo(13), "oblique"));
        type(edit(3), "#800080");
        type(combo(15), "20");
        if (closeBox)
            QVERIFY(mainWindow()->styleSheetDialog()->close());
        else
            click("BitBtn2");
        QVERIFY(!mainWindow()->styleSheetDialog()->isVisible());

        QVERIFY(showWithF8());
        QCOMPARE(mainWindow()->styleSheetDialog()->pos(), placed);
        QCOMPARE(find<QTabWidget>("PageControl1")->currentIndex(), 2);
        QCOMPARE(combo(13)->currentText(), QStringLiteral("oblique"));
        QCOMPARE(edit(3)->text(), QStringLiteral("#800080"));
        QCOMPARE(combo(15)->currentText(), QStringLiteral("20"));
        QCOMPARE(combo(11)->currentIndex(), -1);
    }

    // F8 on a shown dialog keeps it as it is.
    void showingAgainKeepsIt()
    {
        QVERIFY(showWithF8());
        openTab(1);
        QVERIFY(showWithF8());
        QCOMPARE(find<QTabWidget>("PageControl1")->currentIndex(), 1);
    }

    // No button is a default or cancel button: Enter and Escape do nothing.
    void enterAndEscapeDoNothing()
    {
        testsupport::ModalScript script;
        QVERIFY(showWithF8());
        QWidget *focused[] = {combo(4)->lineEdit(), edit(1), combo(1), find<QPushButton>("BitBtn1"),
                              find<QPushButton>("Button1")};
        for (QWidget *control : focused) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(control, key);
        }
        QTest::keyClick(mainWindow()->styleSheetDialog(), Qt::Key_Escape);
        QVERIFY(mainWindow()->styleSheetDialog()->isVisible());
        QCOMPARE(script.shown(), QStringList());
    }
};

QTEST_MAIN(TestStyleForm)
#include "tst_styleform.moc"
