/*
 * Drives the program's real main window for the benches by triggering its own actions and sending
 * it key events, with file dialogs answered by code. One window, held here, is shared by the
 * functions that act on the program, so startProgram() has to run before them. Opening, colouring
 * and line counting go on in the event loop, and the waiting functions therefore pump events until
 * the window or its pane's helpers report they are done.
 */
#include "bench/program.h"

#include "bench/measure.h"

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "ui/modal.h"
#include "editor/editorpane.h"
#include "app/startup.h"
#include "platform/datapaths.h"
#include "colouring/pagecolouring.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <memory>

namespace bench {

namespace {
// Empty until startProgram() and again after stopProgram(); mainWindow() then returns null.
std::unique_ptr<MainWindow> window;
}

MainWindow *mainWindow()
{
    return window.get();
}

void startProgram()
{
    startup::prepare();
    // Pages the figures show (Preview, the live preview) go nowhere.
    window = std::make_unique<MainWindow>(datapaths::current(), [](const QString &) {});
    mainWindow()->show();
    if (!QTest::qWaitForWindowExposed(mainWindow()))
        qWarning("the main window was never shown");
    mainWindow()->activateWindow();
    waitForIdleLayout();
}

void stopProgram()
{
    // Destroys the window with its pane, so pointers got earlier from mainWindow(), programLines()
    // or programColouring() are dead after this.
    window.reset();
}

void startOpenInProgram(const QString &path)
{
    // Set before the action is triggered, so that the answer is ready when the dialog comes up. A
    // dialog that is not a file dialog is rejected.
    modal::setResponder([path](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(path);
        return int(QDialog::Accepted);
    });
    // Nothing to ask about: the page on show is the bench's own.
    mainWindow()->RichEdit1->document()->setModified(false);
    mainWindow()->control<QAction>(QStringLiteral("Action1"))->trigger();
    modal::setResponder({});
}

void openInProgram(const QString &path)
{
    startOpenInProgram(path);
    // A big page comes in while the window answers.
    while (mainWindow()->isOpening())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void showInProgram(const QString &path)
{
    // An edited page is opened again even when its path matches, so that a figure starts from the
    // file's text and not from what an earlier one typed.
    if (mainWindow()->currentFileName() != path || mainWindow()->RichEdit1->document()->isModified())
        openInProgram(path);
    waitForIdleLayout();
}

void newPageInProgram()
{
    mainWindow()->RichEdit1->document()->setModified(false);
    mainWindow()->control<QAction>(QStringLiteral("Action2"))->trigger();
}

void saveInProgram()
{
    mainWindow()->control<QAction>(QStringLiteral("save"))->trigger();
}

DisplayLines *programLines()
{
    return mainWindow()->RichEdit1->findChild<DisplayLines *>();
}

PageColouring *programColouring()
{
    return mainWindow()->RichEdit1->findChild<PageColouring *>();
}

// Polls instead of blocking for an event: each pass handles what is pending, for about 50 ms at
// most, then asks both helpers again. The colouring advances on a timer, so without these passes
// it would never finish.
void waitForIdleLayout()
{
    DisplayLines *lines = programLines();
    PageColouring *colouring = programColouring();
    while (!lines->isComplete() || !colouring->isComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::unique_ptr<QPlainTextEdit> barePane()
{
    const QPlainTextEdit *model = mainWindow()->RichEdit1;
    auto pane = std::make_unique<QPlainTextEdit>();
    // The same face and size, with the toolkit's defaults for the rest.
    QFont font;
    font.setFamilies(model->font().families());
    font.setPointSizeF(model->font().pointSizeF());
    pane->setFont(font);
    pane->setLineWrapMode(model->lineWrapMode());
    pane->setVerticalScrollBarPolicy(model->verticalScrollBarPolicy());
    pane->setHorizontalScrollBarPolicy(model->horizontalScrollBarPolicy());
    pane->resize(model->size());
    pane->show();
    if (!QTest::qWaitForWindowExposed(pane.get()))
        qWarning("the bare pane was never shown");
    return pane;
}

void placeCaret(QPlainTextEdit *pane, int position)
{
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(position);
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    showNow();
}

Side alternateKeys(QPlainTextEdit *pane, Qt::Key first, Qt::Key second)
{
    auto turn = std::make_shared<int>(0);
    // The count is shared, so copies of the callable carry on one sequence: turn 0 presses first,
    // turn 1 second, turn 2 first again. An even number of turns leaves the two keys balanced.
    return {{}, [pane, first, second, turn] {
                QTest::keyClick(pane, (*turn)++ % 2 ? second : first);
                showNow();
            }};
}

bool lineCountsExact()
{
    QTextDocument *doc = mainWindow()->RichEdit1->document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    // Samples evenly: 50,000 blocks give a step of 25 and 2,000 checks, while a page under 4,000
    // blocks has each one checked.
    const int step = std::max(1, doc->blockCount() / 2000);
    for (int n = 0; n < doc->blockCount(); n += step) {
        QTextBlock b = doc->findBlockByNumber(n);
        // Read before ensureBlockLayout(), which may rewrite the block's count as it lays it out;
        // read afterwards, the comparison would prove nothing.
        const int counted = b.lineCount();
        layout->ensureBlockLayout(b);
        if (b.layout()->lineCount() != counted)
            return false;
    }
    return true;
}

double typeWithPauses(QWidget *target, const QString &letters, const QList<int> &gaps)
{
    StallProbe probe;
    QEventLoop loop;
    qsizetype typed = 0;
    QTimer typist;
    typist.setSingleShot(true);
    // Capturing locals by reference works because loop.exec() keeps this function on the stack
    // until the last timeout quits it.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (typed == letters.size()) {
            loop.quit();
            return;
        }
        const QString letter(letters.at(typed));
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, letter, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, letter, Qt::NoModifier);
        // Letters without a gap of their own get 100 ms. For "ab" with gaps {200}, a goes at about
        // 50 ms, b at 250, and the loop quits at 350, so the last letter's pause is measured too.
        typist.start(gaps.value(typed++, 100));
    });
    probe.start();
    typist.start(50);
    loop.exec();
    return probe.longestMs();
}

} // namespace bench
