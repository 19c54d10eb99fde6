#pragma once
// What the tests share: a temporary data directory as the current
// directory, the six forms created as start-up creates them, scripted
// answers to modal dialogs, and a recorder in place of the desktop's file
// handler (the desktop itself is one of the test's own: owndesktop.h).

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class LazyForm;
class MainWindow;
class QMessageBox;
class QWidget;

namespace testsupport {

// A fresh folder made the process's current directory for the test's life.
class DataDir {
public:
    // withShippedData: a copy of the repository's data/ folder inside.
    explicit DataDir(bool withShippedData = false);
    ~DataDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The repository's source folder (for data/ and fixtures).
QString sourceDir();

// The program's windows as start-up makes them: the main window, which
// makes the others, in the current directory as its data directory. What
// they hand to the desktop goes to the OpenRecorders alive and is started
// nowhere, unless a RealDesktop is alive.
class Program {
public:
    Program();
    ~Program();

private:
    std::unique_ptr<MainWindow> m_window;
};

// The main window of the Program alive now.
MainWindow *mainWindow();

// A control of one of the program's windows, by its object name, its
// controls made first if the window has not been shown yet; a control
// missing or of another kind ends the test run.
QWidget *findControl(LazyForm *window, const char *name, const QMetaObject &kind);
template <class T> T *dialogControl(LazyForm *window, const char *name)
{
    return static_cast<T *>(findControl(window, name, T::staticMetaObject));
}

// Shows the main window, waits until it is active and puts the focus in
// its pane, as a user finds it; false when the window never became active.
bool showMainWindow();

// Waits until the main window's Open has put its page in, or given it up:
// a page of 2 MB or more comes in while the window goes on answering.
// False when it had not after two minutes.
bool waitForOpen();

// The fixture of the tests that drive the program's windows: before each
// test function a fresh data directory (a copy of the shipped data, or
// empty) as the current directory and the windows as start-up makes them,
// the main window shown and active with the focus in its pane when asked;
// after it, all of them gone. A test class that needs more around each
// function defines its own init() or cleanup() and calls start() or stop().
class ProgramTest : public QObject {
    Q_OBJECT
public:
    enum class Data { Shipped, None };
    enum class Window { Shown, Hidden };
    explicit ProgramTest(Data data = Data::Shipped, Window window = Window::Shown);

protected:
    void start();
    void stop();

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<Program> m_program;
    MainWindow *w = nullptr;

private Q_SLOTS:
    void init() { start(); }
    void cleanup() { stop(); }

private:
    Data m_data;
    Window m_window;
};

// Answers the modal dialogs the program runs, in order. Each answer gets
// the real dialog and returns its result; a dialog nobody answers fails the
// test and is rejected.
class ModalScript {
public:
    using Answer = std::function<int(QDialog &)>;
    ModalScript();
    ~ModalScript();
    ModalScript &then(Answer answer);
    // What was shown, one line per dialog: "title | text" for message
    // boxes, "title" for other dialogs.
    const QStringList &shown() const { return m_shown; }
    int pending() const { return int(m_answers.size()); }

private:
    QList<Answer> m_answers;
    QStringList m_shown;
};

// Answers: choose a file in a file dialog, press a message box's button
// with the given text, or cancel.
ModalScript::Answer chooseFile(const QString &path);
ModalScript::Answer pressButton(const QString &text);
ModalScript::Answer cancel();

// Answers the next modal window that appears, while the real one runs.
void whenModalAppears(std::function<void(QWidget *)> answer);

// Types a name into a real file dialog's name field and presses Enter.
void typeIntoFileDialog(QWidget *dialog, const QString &name);

// Records the paths the Program's windows hand to the desktop while it is
// alive.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    Q_DISABLE_COPY(OpenRecorder)
    const QStringList &paths() const { return m_paths; }

private:
    QStringList m_paths;
};

// While alive, the Program's windows hand their pages to the real desktop
// (shellopen::open), for the tests of what the user sees when nothing can
// show a page.
class RealDesktop {
public:
    RealDesktop();
    ~RealDesktop();
    Q_DISABLE_COPY(RealDesktop)
};

// A picture of random pixels (it compresses badly, so it is large on the
// clipboard), the same for the same seed.
QImage noisyImage(int width, int height, QImage::Format format, quint32 seed);

// Types text into a widget as key presses, any letters (QTest::keyClicks
// handles only ASCII).
void type(QWidget *widget, const QString &text);

// Permission bits stop nothing for root. A test that needs them to work
// calls this first: as root it runs the same test function again in a
// child process as the user "nobody" and returns true (the caller then
// returns); as an ordinary user it returns false and the test goes on.
// The child's failures fail the parent.
bool rerunUnprivileged(const char *testFunction);

// A file system of a test's own (a small tmpfs, full or read-only at will)
// needs a mount namespace of its own, which needs root. As root this runs
// the same test function again in a child process inside one, with its
// output printed here; the child sees inMountNamespace() and mounts with
// mountTmpfs(). Unavailable when the system offers no such namespace or
// mount (the caller then skips).
enum class NamespaceRun { Passed, Failed, Unavailable };
NamespaceRun rerunInMountNamespace(const char *testFunction, int timeoutMs);
bool inMountNamespace();
// In the child: a tmpfs of the size ("256k", "96m") on the folder; ends
// the child as unavailable when it cannot be mounted.
void mountTmpfs(const QString &folder, const char *size);

// The text of the tarm::Error the call throws, "<no error>" when none.
QString errorOf(const std::function<void()> &call);

// Makes a folder and everything in it usable by the unprivileged child.
void openToEveryone(const QString &path);

} // namespace testsupport
