#pragma once
// Open's reading of a page and the filling of a document with it, on a
// thread of its own, while the page on show stays as it is until the new
// document takes its place (see panedocument.h).
//
// The file is read and decoded as pagefile::read does it, and the document
// is filled with one pagetext::fill of the whole text, which leaves the
// document's buffer holding the text as one run in order: find and Save
// read it there in place. A document no widget shows may be filled on any
// thread; it comes back to the pane's when it is done. The thread's name,
// "PageLoader", tells it in the system's list of the process's threads.

#include "editor/panedocument.h"
#include "platform/textcodec.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QThread;

class PageLoader : public QObject {
    Q_OBJECT
public:
    // Runs on the loader's thread before the file is read: tests hold the
    // load there.
    using BeforeRead = std::function<void()>;

    // pane: where the page is to go, on this thread; encoding: the one the
    // user chose to read the file in, none to tell it from the bytes.
    PageLoader(const QString &path, QPlainTextEdit &pane, BeforeRead beforeRead = {},
               std::optional<textcodec::Encoding> encoding = std::nullopt, QObject *parent = nullptr);
    // Stops the thread and waits for it.
    ~PageLoader() override;

    // Waits at most `ms` milliseconds (-1: for as long as it takes) for the
    // end; whether it has come.
    bool wait(int ms);

    // Once finished: the document for panedocument::replace(), and what
    // the file's bytes said. Throws what reading the file threw (see
    // pagefile::read).
    struct Loaded {
        std::unique_ptr<panedocument::Incoming> document;
        textcodec::Detected detected;
    };
    Loaded take();

    // Stops the thread where it is (reading, decoding or filling, within
    // a few tens of milliseconds) and lets it end unwatched: its page is
    // dropped, and the loader goes once the thread has ended, giving the
    // memory back.
    static void abandon(std::unique_ptr<PageLoader> loader);

Q_SIGNALS:
    // The thread has ended (take() has the page or the error).
    void finished();

private:
    struct State;
    // Let go on this thread alone, after the thread has ended: the
    // document's hidden view is a widget.
    std::shared_ptr<State> m_state;
    QThread *m_thread;
};
