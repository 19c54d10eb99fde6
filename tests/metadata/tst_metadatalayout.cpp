// The metadata dialog as a window: its pages and controls, the keyboard
// inside it (Tab, Enter, Esc), the memos and the length of the texts.

#include "app/mainwindow.h"
#include "dialogdriver.h"
#include "support/testsupport.h"
#include "ui/tabrows.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using namespace testsupport;
using namespace dialogdriver;

namespace {

// Drives the metadata dialog of a running program from outside and compares what it shows with
// fixed tables. Before each test or data row a data directory, a watcher for modal dialogs and the
// program are built afresh; the test then opens the dialog through its menu action, brings up a
// page, and reads geometry or sends keys. Controls sit on separate pages, so a page has to be
// shown before its controls can be visible or take the focus. After each test the program goes
// first, and the watcher must have seen no modal dialog at all.
const QString kFile = QStringLiteral("_mds.conf");

// The name of the focused control; the tab row stands for its page control.
QString focusName()
{
    // No widget of the application may hold the focus; the placeholder then shows up in the
    // compared list instead of a null pointer being followed.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("<none>");
    // A QTabWidget passes its keyboard focus to the tab bar inside it, so the bar's parent is the
    // control that the expected lists name.
    if (qobject_cast<QTabBar *>(focus))
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

} // namespace

class TestMetadataLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    // Must exist before the program starts and outlive it, so that dialogs raised during start or
    // shutdown are also recorded.
    std::unique_ptr<ModalScript> m_modal;
    std::unique_ptr<Program> m_forms;

    // A failed QVERIFY in here returns only from this helper; the calling test carries on with its
    // next line.
    void openDialog()
    {
        mainWindow()->control<QAction>("N19")->trigger();
        // Waits for activation, not just for showing, because focus and key events depend on the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->metadataDialog()));
    }

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so text typed in one row
    // can't reach the next.
    void init()
    {
        m_dir = std::make_unique<DataDir>();
        m_modal = std::make_unique<ModalScript>();
        m_forms = std::make_unique<Program>();
    }
    void cleanup()
    {
        // The program is destroyed before the list of modal dialogs is read, so a question asked
        // while closing would fail the test too.
        m_forms.reset();
        QCOMPARE(m_modal->shown(), QStringList());
        m_modal.reset();
        m_dir.reset();
    }

    void windowAndPages()
    {
        // The window's properties are read before openDialog(): the dialog object exists from
        // program start and is only shown later.
        QCOMPARE(mainWindow()->metadataDialog()->objectName(), QStringLiteral("Form2"));
        QCOMPARE(mainWindow()->metadataDialog()->windowTitle(), QStringLiteral("Редактор дополнительных полей"));
        QVERIFY(mainWindow()->metadataDialog()->isWindow());
        QVERIFY(mainWindow()->metadataDialog()->windowFlags() & Qt::Dialog);
        QVERIFY(!mainWindow()->metadataDialog()->isModal());
        QCOMPARE(mainWindow()->metadataDialog()->size(), QSize(473, 305));
        // Minimum and maximum equal to the size mean that the user can't resize the window.
        QCOMPARE(mainWindow()->metadataDialog()->minimumSize(), QSize(473, 305));
        QCOMPARE(mainWindow()->metadataDialog()->maximumSize(), QSize(473, 305));
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Integer centres can be off by one pixel each way through rounding; one across and one
        // down add up to 2, which still passes.
        QVERIFY((mainWindow()->metadataDialog()->geometry().center() - middle).manhattanLength() <= 2);

        auto *pages = control<QTabWidget>("PageControl1");
        QCOMPARE(pages->geometry(), QRect(8, 8, 457, 257));
        QStringList order;
        // Object name and caption are joined into one string, so a single list comparison pins the
        // names, the captions and the order. TabSheet5 comes before TabSheet4.
        for (int i = 0; i < pages->count(); ++i)
            order << pages->widget(i)->objectName() + QStringLiteral(" ") + pages->tabText(i);
        QCOMPARE(order, (QStringList{QStringLiteral("TabSheet1 Поле Description"),
                                     QStringLiteral("TabSheet2 Поле KeyWords"),
                                     QStringLiteral("TabSheet3 Поле Author"),
                                     QStringLiteral("TabSheet5 Информация о пользователе"),
                                     QStringLiteral("TabSheet4 Другие поля"),
                                     QStringLiteral("TabSheet6 CSS Файл")}));
        openDialog();
        QCOMPARE(pages->currentIndex(), 0);
        // Every tab is shown, in rows: none scrolls out of sight.
        auto *rows = qobject_cast<TabRowsBar *>(pages->tabBar());
        QVERIFY(rows);
        QVERIFY(!rows->usesScrollButtons());
        // The last page is made current before the tabs are measured, as that is when a scrolling
        // tab bar would push the first ones out.
        showPage("TabSheet6");
        QCOMPARE(pages->currentIndex(), 5);
        for (int i = 0; i < pages->count(); ++i)
            QVERIFY(rows->rect().contains(rows->rowTabRect(i)));

        const std::pair<const char *, QString> buttons[] = {{"Button1", QStringLiteral("OK")},
                                                            {"Button2", QStringLiteral("Отмена")}};
        // Left edge of the first button. Adding 80 per turn, 75 of width and a gap of 5, puts the
        // second at 392.
        int left = 312;
        for (const auto &[name, text] : buttons) {
            auto *button = control<QPushButton>(name);
            QCOMPARE(button->text(), text);
            QCOMPARE(button->geometry(), QRect(left, 272, 75, 25));
            // In a QDialog, Enter presses a default or auto-default button from other controls.
            // Both have to be off for the Enter test further down to hold.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            left += 80;
        }
    }

    // One row per control, named after it, so a failure names the control. The rectangles are
    // relative to the page, which controls() checks to be the parent.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");   // the size is empty for a label
        auto row = [](const char *name, const char *page, const char *kind, const QString &caption, QRect place) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(page)
                                << QString::fromLatin1(kind) << caption << place;
        };
        // Stands in for controls without a caption; controls() compares the caption only for
        // labels and check boxes.
        const QString none;
        row("Label1", "TabSheet1", "QLabel", QStringLiteral("Поле Description"), QRect(8, 8, 0, 0));
        row("Bevel1", "TabSheet1", "QFrame", none, QRect(96, 16, 345, 9));
        row("CheckBox1", "TabSheet1", "QCheckBox", QStringLiteral("Использовать поле Description"), QRect(16, 32, 201, 17));
        row("Memo1", "TabSheet1", "QPlainTextEdit", none, QRect(16, 56, 425, 145));
        row("Label2", "TabSheet2", "QLabel", QStringLiteral("Поле KeyWords"), QRect(8, 8, 0, 0));
        row("Bevel2", "TabSheet2", "QFrame", none, QRect(96, 16, 345, 9));
        row("CheckBox2", "TabSheet2", "QCheckBox", QStringLiteral("Использовать поле KeyWords"), QRect(16, 32, 177, 17));
        row("Memo2", "TabSheet2", "QPlainTextEdit", none, QRect(16, 56, 425, 145));
        row("Label3", "TabSheet3", "QLabel", QStringLiteral("Поле Author"), QRect(8, 8, 0, 0));
        row("Bevel3", "TabSheet3", "QFrame", none, QRect(96, 16, 345, 9));
        row("CheckBox3", "TabSheet3", "QCheckBox", QStringLiteral("Использовать поле Author"), QRect(16, 32, 161, 17));
        row("Memo3", "TabSheet3", "QPlainTextEdit", none, QRect(16, 56, 425, 145));
        row("Label5", "TabSheet5", "QLabel", QStringLiteral("Сведения о пользователе"), QRect(0, 0, 0, 0));
        row("Bevel5", "TabSheet5", "QFrame", none, QRect(136, 8, 281, 9));
        row("Label6", "TabSheet5", "QLabel", QStringLiteral("Имя и фамилия:"), QRect(16, 16, 0, 0));
        row("Edit3", "TabSheet5", "QLineEdit", none, QRect(16, 32, 305, 21));
        row("Label7", "TabSheet5", "QLabel", QStringLiteral("Инициалы:"), QRect(16, 56, 0, 0));
        row("Edit4", "TabSheet5", "QLineEdit", none, QRect(16, 72, 57, 21));
        row("Label8", "TabSheet5", "QLabel", QStringLiteral("Почтовый адрес:"), QRect(16, 104, 0, 0));
        row("Edit5", "TabSheet5", "QLineEdit", none, QRect(16, 120, 305, 21));
        row("Label9", "TabSheet5", "QLabel", QStringLiteral("Прочее:"), QRect(16, 150, 0, 0));
        row("Edit6", "TabSheet5", "QLineEdit", none, QRect(16, 166, 305, 21));
        // The trailing space is part of the caption and is compared; the same goes for Label10.
        row("Label4", "TabSheet4", "QLabel", QStringLiteral("Поле "), QRect(8, 8, 0, 0));
        row("Bevel4", "TabSheet4", "QFrame", none, QRect(40, 16, 401, 9));
        row("CheckBox4", "TabSheet4", "QCheckBox", QStringLiteral("Использовать поле"), QRect(16, 32, 129, 17));
        row("Memo4", "TabSheet4", "QPlainTextEdit", none, QRect(16, 56, 425, 145));
        row("CheckBox5", "TabSheet6", "QCheckBox", QStringLiteral("Использовать CSS файл"), QRect(8, 8, 153, 17));
        row("Label10", "TabSheet6", "QLabel", QStringLiteral("Путь к файлу "), QRect(8, 40, 0, 0));
        row("Edit1", "TabSheet6", "QLineEdit", none, QRect(80, 32, 257, 21));
    }
    // Splits by kind of control: labels must fit their text, check boxes may grow, edits and memos
    // are exact, and rules and the path box may start further right.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        openDialog();
        showPage(qPrintable(page));
        auto *widget = control<QWidget>(qPrintable(name));
        QCOMPARE(widget->parentWidget()->objectName(), page);
        // The class name is compared exactly, so replacing a control with a subclass that has its
        // own Q_OBJECT fails here.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // True only while the control's page is the current one, hence showPage() above.
        QVERIFY(widget->isVisible());
        const QRect g = widget->geometry();

        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(g.topLeft(), place.topLeft());
            // A label takes exactly the size its text asks for, whatever the font, so nothing is
            // cut off.
            QCOMPARE(g.size(), label->sizeHint());
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            // The design's size, or more where the system's font needs room
            // for the whole caption.
            QCOMPARE(box->text(), caption);
            QCOMPARE(g.topLeft(), place.topLeft());
            // expandedTo() takes the larger value in each direction: 201x17 with a hint of 210x15
            // gives 210x17.
            QCOMPARE(g.size(), place.size().expandedTo(box->sizeHint()));
            // A box that has grown must still end above the memo. At design size it covers y 32 to
            // 48, and the memo starts at 56. TabSheet6 has no memo, so the pointer may be null.
            auto *memo = widget->parentWidget()->findChild<QPlainTextEdit *>();
            if (memo)
                QVERIFY(g.bottom() < memo->y());
        } else if (name == QStringLiteral("Edit3") || name == QStringLiteral("Edit4")
                   || name == QStringLiteral("Edit5") || name == QStringLiteral("Edit6")
                   || kind == QStringLiteral("QPlainTextEdit")) {
            QCOMPARE(g, place);
        } else {
            // A rule, and the path box: on their label's line, at the
            // design's place unless the label's caption reaches it; the
            // right edge stays.
            auto *ruleLabel = widget->parentWidget()->findChild<QLabel *>(
                name == QStringLiteral("Edit1") ? QStringLiteral("Label10") : QStringLiteral("Label") + name.mid(5));
            // The label's name comes from the rule's number: "Bevel3" without its first five
            // characters leaves "3", hence Label3. Edit1 doesn't follow that pattern and is paired
            // with Label10 by hand.
            QVERIFY(ruleLabel);
            QCOMPARE(g.top(), place.top());
            QCOMPARE(g.height(), place.height());
            QCOMPARE(g.right(), place.right());
            // QRect::right() is the last pixel inside, so adding 5 leaves four clear. A label at 8
            // that is 100 wide ends at 107 and moves Bevel1 from 96 to 112; its right edge stays
            // at 440, so it gets narrower.
            QCOMPARE(g.left(), std::max(place.left(), ruleLabel->geometry().right() + 5));
        }

        // QLabel and QPlainTextEdit also derive from QFrame and would pass the cast; the kind
        // check keeps them out.
        if (auto *rule = qobject_cast<QFrame *>(widget); rule && kind == QStringLiteral("QFrame")) {
            // An etched line along the top of the box, nothing below it.
            QCOMPARE(rule->frameShape(), QFrame::HLine);
            const QImage image = rule->grab().toImage();
            // The bottom row is taken as background, as the line belongs at the top.
            const QRgb background = image.pixel(image.width() / 2, image.height() - 1);
            // A row counts as drawn as soon as one pixel differs from the background.
            auto rowDrawn = [&](int y) {
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != background)
                        return true;
                return false;
            };
            // The line has to begin in row 0 or 1. Row 2 is left unchecked, as an etched line is
            // more than one pixel thick; from row 3 down all must be blank.
            QVERIFY(rowDrawn(0) || rowDrawn(1));
            for (int y = 3; y < image.height(); ++y)
                QVERIFY2(!rowDrawn(y), qPrintable(QStringLiteral("row %1 is drawn").arg(y)));
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("order");   // from OK, one Tab each
        // What follows the page's own controls: back to OK, then on to the second button and the
        // tab row, which shows that the chain closes into a ring.
        const QStringList tail = {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("PageControl1")};
        auto row = [&](const char *page, const QStringList &controls) {
            // For TabSheet1 this gives Button2, PageControl1, CheckBox1, Memo1, Button1, Button2,
            // PageControl1: seven Tab presses.
            QTest::newRow(page) << QString::fromLatin1(page)
                                << QStringList{QStringLiteral("Button2"), QStringLiteral("PageControl1")} + controls + tail;
        };
        row("TabSheet1", {QStringLiteral("CheckBox1"), QStringLiteral("Memo1")});
        row("TabSheet2", {QStringLiteral("CheckBox2"), QStringLiteral("Memo2")});
        row("TabSheet3", {QStringLiteral("CheckBox3"), QStringLiteral("Memo3")});
        row("TabSheet5", {QStringLiteral("Edit3"), QStringLiteral("Edit4"), QStringLiteral("Edit5"), QStringLiteral("Edit6")});
        row("TabSheet4", {QStringLiteral("CheckBox4"), QStringLiteral("Memo4")});
        row("TabSheet6", {QStringLiteral("CheckBox5"), QStringLiteral("Edit1")});
    }
    void tabOrder()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, order);
        openDialog();
        showPage(qPrintable(page));
        // The walk starts from OK, so the first Tab must land on Button2, the first entry of each
        // list.
        control<QPushButton>("Button1")->setFocus(Qt::TabFocusReason);
        QStringList seen;
        for (int i = 0; i < order.size(); ++i) {
            // The key goes to whichever control has the focus now, so each step starts where the
            // last one ended. A memo that kept Tab for itself would repeat its own name in the
            // list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << focusName();
        }
        QCOMPARE(seen, order);
        QVERIFY(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());   // Tab typed nothing
    }

    void enterAndEscapeDoNotPressTheButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("focus");
        QTest::newRow("check box") << "TabSheet1" << "CheckBox1";
        QTest::newRow("memo") << "TabSheet1" << "Memo1";
        QTest::newRow("edit box") << "TabSheet5" << "Edit3";
        QTest::newRow("path box") << "TabSheet6" << "Edit1";
        QTest::newRow("tab row") << "TabSheet2" << "PageControl1";
        QTest::newRow("Отмена, Esc only") << "TabSheet1" << "Button2";
    }
    void enterAndEscapeDoNotPressTheButtons()
    {
        QFETCH(QString, page);
        QFETCH(QString, focus);
        openDialog();
        showPage(qPrintable(page));
        QWidget *target = control<QWidget>(qPrintable(focus));
        // The tab bar holds the real focus; with the page control as target the focus comparison
        // below would fail.
        if (auto *pages = qobject_cast<QTabWidget *>(target))
            target = pages->tabBar();
        target->setFocus(Qt::TabFocusReason);
        // Without the focus in place, the keys would prove nothing about this control.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        // Button2 gets no Enter, so that row says nothing about Enter on a focused button.
        if (focus != QStringLiteral("Button2")) {
            // Return is the main key and Enter the one on the number pad. Qt reports them
            // separately, and in the memo each adds one line break.
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter);
        }
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
        // The settings file would appear if the dialog had been accepted and saved.
        QVERIFY(!m_dir->exists(kFile));
        if (focus == QStringLiteral("Memo1"))
            QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("\n\n"));
    }

    void memosWrapWithoutScrollBars()
    {
        openDialog();
        auto *memo = control<QPlainTextEdit>("Memo1");
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QString words;
        // 240 characters without a line break, far more than a memo 425 pixels wide can hold on
        // one line.
        for (int i = 0; i < 40; ++i)
            words += QStringLiteral("слово ");
        typeInto(memo, words + QStringLiteral("\nвторая строка"));
        for (int i = 0; i < 20; ++i)
            typeInto(memo, QStringLiteral("\nещё"));
        // Wrapping adds no blocks: the long paragraph, the second line and 20 short ones make 22.
        QCOMPARE(memo->document()->blockCount(), 22);
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);   // wrapped
        // The text is by now taller than the memo, and still no bar may appear.
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
        QVERIFY(mainWindow()->metadataDialog()->isVisible());
    }

    void noLengthLimit()
    {
        openDialog();
        QString text;
        // QLineEdit stops at 32767 characters unless told otherwise, so 40000 gets past that
        // default. The running number makes a lost or repeated piece show up in the comparison.
        for (int i = 0; text.size() < 40000; ++i)
            text += QStringLiteral("Имя%1 ").arg(i);
        for (const char *name : {"Edit3", "Edit4", "Edit5", "Edit6", "Edit1"}) {
            auto *edit = control<QLineEdit>(name);
            showPage(qPrintable(edit->parentWidget()->objectName()));
            // Emptied first, so that the pasted text is all that the field holds.
            clear(edit);
            paste(edit, text);
            QCOMPARE(edit->text(), text);
        }
        auto *memo = control<QPlainTextEdit>("Memo3");
        showPage("TabSheet3");
        // This memo isn't cleared beforehand, so the comparison also needs it to open empty.
        paste(memo, text);
        QCOMPARE(memo->toPlainText(), text);
    }
};

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestMetadataLayout)
#include "tst_metadatalayout.moc"
