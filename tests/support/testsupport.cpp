/*
 * Runs the program inside a test process and stands in for the user and the desktop around it. A
 * ProgramTest makes a data folder current, builds a Program in it and reaches its window through
 * mainWindow(). Dialogs are answered from a ModalScript's queue or by a polling timer, and pages
 * meant for the desktop go to the live OpenRecorders unless a RealDesktop exists. Tests that need
 * a small disk or an ordinary user start their own executable again in a child process and take
 * over its result.
 */
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "ui/modal.h"
#include "editor/editorpane.h"
#include "app/startup.h"
#include "platform/datapaths.h"
#include "platform/errors.h"
#include "platform/shellopen.h"
#include "ui/lazyform.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace testsupport {

QString sourceDir()
{
    return qEnvironmentVariable("TARM_SOURCE_DIR");
}

// Copies hidden entries too. QFile::copy() does not overwrite, so a file already in `to` stays as
// it is.
static void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &entry : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

DataDir::DataDir(bool withShippedData)
    : m_previous(QDir::currentPath())
{
    if (withShippedData)
        copyTree(sourceDir() + QStringLiteral("/data"), m_dir.path());
    QDir::setCurrent(m_dir.path());
}

DataDir::~DataDir()
{
    // The body runs before the members are destroyed, so the process has left the folder by the
    // time m_dir goes.
    QDir::setCurrent(m_previous);
}

void DataDir::write(const QString &relative, const QByteArray &bytes) const
{
    QFile f(file(relative));
    QDir().mkpath(QFileInfo(f).path());
    // A short write ends the whole test process, so no test goes on with half a fixture.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write a fixture file");
}

QByteArray DataDir::read(const QString &relative) const
{
    QFile f(file(relative));
    // The marker tells a file that cannot be opened from an empty one, which reads as no bytes.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool DataDir::exists(const QString &relative) const
{
    return QFileInfo::exists(file(relative));
}

// Not an owner: Program sets and clears it. It holds one window, so two Programs must not be alive
// at once.
static MainWindow *liveWindow = nullptr;

namespace {

QList<QStringList *> recorders;
// A count rather than a flag, so that RealDesktop objects may nest: the desktop is real until the
// last one goes.
int realDesktops = 0;

// Where the Program's windows hand their pages (see Program).
void handToDesktop(const QString &path)
{
    // The real desktop comes first, and nothing is recorded then. Without it every live recorder
    // gets the path, and with no recorder the path is dropped.
    if (realDesktops > 0) {
        shellopen::open(path);
        return;
    }
    for (QStringList *paths : std::as_const(recorders))
        *paths << path;
}

} // namespace

Program::Program()
{
    // The program's executable is "tarm", which names the error box.
    QCoreApplication::setApplicationName(QStringLiteral("tarm"));
    // Runs before there is a window, so its text is kept until panel 0 exists to show it.
    const QString recovered = startup::prepare();
    m_window = std::make_unique<MainWindow>(datapaths::current(), handToDesktop);
    m_window->setPanelText(0, recovered);
    liveWindow = m_window.get();
}

Program::~Program()
{
    // Cleared before m_window is destroyed, so mainWindow() gives null during the window's
    // destructor.
    liveWindow = nullptr;
}

MainWindow *mainWindow()
{
    return liveWindow;
}

// Never returns null: a missing control or one of another kind ends the process. A class derived
// from `kind` is accepted, so the caller may cast the result to `kind`.
QWidget *findControl(LazyForm *window, const char *name, const QMetaObject &kind)
{
    window->ensureControls();
    QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
    if (!control || !control->metaObject()->inherits(&kind))
        qFatal("%s has no %s of the kind %s", qPrintable(window->objectName()), name, kind.className());
    return control;
}

ProgramTest::ProgramTest(Data data, Window window)
    : m_data(data), m_window(window)
{
}

void ProgramTest::start()
{
    // The folder comes first, since Program's constructor prepares the program with whatever
    // folder is current.
    m_dir = std::make_unique<DataDir>(m_data == Data::Shipped);
    m_program = std::make_unique<Program>();
    w = mainWindow();
    if (m_window == Window::Shown)
        QVERIFY(showMainWindow());
}

void ProgramTest::stop()
{
    // The reverse of start(): the window is destroyed while its data folder is still there and
    // current.
    m_program.reset();
    w = nullptr;
    m_dir.reset();
}

// Call it before the step that opens the dialog: a modal dialog holds up its caller but runs an
// event loop, in which this timer fires every 20 ms. If no dialog shows within ten seconds the
// timer goes away quietly and `answer` is never called.
void whenModalAppears(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline] {
        QWidget *modalWidget = QApplication::activeModalWidget();
        if (modalWidget && modalWidget->isVisible()) {
            // Stopped before the answer runs, because an answer that spins the event loop would
            // otherwise be called again for the same dialog.
            timer->stop();
            timer->deleteLater();
            answer(modalWidget);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void typeIntoFileDialog(QWidget *dialog, const QString &name)
{
    // The object name of the name field in Qt's own file dialog; a native dialog has no such
    // child.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

namespace {
// The child's exit code when mountTmpfs() fails, which rerunInMountNamespace() reports as
// Unavailable rather than Failed.
constexpr int kCannotMount = 77;
const char *const kNamespaceVariable = "TARM_IN_MOUNT_NAMESPACE";
}

bool inMountNamespace()
{
    return qEnvironmentVariableIsSet(kNamespaceVariable);
}

// Call it only where inMountNamespace() is true; elsewhere the mount would land in the machine's
// own file tree. `size` is in tmpfs's notation: "1m" gives the option "size=1m".
void mountTmpfs(const QString &folder, const char *size)
{
    const QByteArray where = QFile::encodeName(folder);
    const QByteArray options = QByteArray("size=") + size;
    if (::mount("tarm-test", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        std::printf("cannot mount a tmpfs here\n");
        // _exit() does not flush stdio, so without this the message could be lost on its way to
        // the parent.
        std::fflush(stdout);
        ::_exit(kCannotMount);
    }
}

// The child runs just `testFunction`, which asks inMountNamespace() to tell which side it is on.
// Private propagation keeps the child's mounts out of the parent's view.
NamespaceRun rerunInMountNamespace(const char *testFunction, int timeoutMs)
{
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kNamespaceVariable), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                             QStringLiteral("private"), QCoreApplication::applicationFilePath(),
                                             QLatin1String(testFunction)});
    if (!inside.waitForStarted())
        return NamespaceRun::Unavailable;
    const bool finished = inside.waitForFinished(timeoutMs);
    const QByteArray output = inside.readAll();
    std::printf("%s", output.constData());
    std::fflush(stdout);
    // Checked before the exit code, which means nothing until the process has finished.
    if (!finished)
        return NamespaceRun::Failed;
    // Both cases also end with a non-zero code, so they must be sorted out before that counts as a
    // failure.
    if (inside.exitCode() == kCannotMount || output.contains("unshare failed"))
        return NamespaceRun::Unavailable;
    return inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0 ? NamespaceRun::Passed
                                                                                : NamespaceRun::Failed;
}

bool showMainWindow()
{
    mainWindow()->show();
    mainWindow()->activateWindow();
    // Focus is set only once the window is active, since key events follow the active window.
    if (!QTest::qWaitForWindowActive(mainWindow()))
        return false;
    mainWindow()->RichEdit1->setFocus();
    return true;
}

bool waitForOpen()
{
    return QTest::qWaitFor([] { return !mainWindow()->isOpening(); }, 120000);
}

ModalScript::ModalScript()
{
    // The responder holds `this`, so the script must outlive every dialog it answers. An
    // unexpected dialog is noted, warned about and rejected, so the test does not hang on it.
    modal::setResponder([this](QDialog &dialog) {
        QString line = dialog.windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            line += QStringLiteral(" | ") + box->text();
        m_shown << line;
        if (m_answers.isEmpty()) {
            qWarning("unexpected dialog: %s", qPrintable(line));
            return int(QDialog::Rejected);
        }
        // Taken off the queue before it runs, so a dialog opened by the answer itself gets the
        // next one.
        return m_answers.takeFirst()(dialog);
    });
}

ModalScript::~ModalScript()
{
    // Leaves no responder at all, not an earlier one, so scripts cannot be nested.
    modal::setResponder({});
}

ModalScript &ModalScript::then(Answer answer)
{
    m_answers << std::move(answer);
    return *this;
}

ModalScript::Answer chooseFile(const QString &path)
{
    return [path](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(path);
        return int(QDialog::Accepted);
    };
}

ModalScript::Answer pressButton(const QString &text)
{
    return [text](QDialog &dialog) {
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            // Mnemonics are stripped from the button only: "Save" matches "&Save", while a `text`
            // with an ampersand matches nothing.
            if (button->text().remove(u'&') == text) {
                // The click runs the dialog's handlers before it returns, so result() already
                // holds what they set.
                button->click();
                return dialog.result();
            }
        }
        qWarning("no button %s", qPrintable(text));
        return int(QDialog::Rejected);
    };
}

ModalScript::Answer cancel()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

OpenRecorder::OpenRecorder()
{
    // The list keeps a pointer into this object, which the destructor takes out again.
    recorders << &m_paths;
}

OpenRecorder::~OpenRecorder()
{
    recorders.removeOne(&m_paths);
}

RealDesktop::RealDesktop()
{
    ++realDesktops;
}

RealDesktop::~RealDesktop()
{
    --realDesktops;
}

// The same seed gives the same pixels. The format must have 32 bits a pixel, as each one is
// written as a whole quint32.
QImage noisyImage(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    return image;
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c != u'\n') {
            QTest::keyClick(widget, c.toLatin1());
        } else if (c == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
        } else {
            // Characters outside ASCII have no key of their own here and travel as the event's
            // text. A surrogate pair arrives as two separate key presses.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// True means the child has run the test, passed or failed, and the caller should return; false
// means the caller must run the test body itself.
bool rerunUnprivileged(const char *testFunction)
{
#ifdef Q_OS_WIN
    Q_UNUSED(testFunction);
    return false;
#else
    if (::geteuid() != 0)
        return false;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A state folder the child may make its own (its home is not).
    QTemporaryDir state;
    // The child runs as nobody and must be able to write in a folder that root made.
    QFile::setPermissions(state.path(), QFileDevice::Permissions(0x7777));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(testFunction)});
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning("%s", output.constData());
    // The macros leave by a plain `return;`, which a function returning bool does not allow. In
    // the lambda a failure is recorded and true is still returned.
    [&] {
        QVERIFY2(finished, "the unprivileged run did not finish");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }();
    return true;
#endif
}

// Catches tarm::Error alone; any other exception passes through to the test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const tarm::Error &e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

void openToEveryone(const QString &path)
{
    // Folders also get the execute bits, without which another user could not enter them; files
    // get read and write only.
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
    const QDir dir(path);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            openToEveryone(entry.filePath());
        else
            QFile::setPermissions(entry.filePath(), QFileDevice::Permissions(0x6666));
    }
}

} // namespace testsupport
