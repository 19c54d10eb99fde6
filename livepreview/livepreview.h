#pragma once
// The live preview: the page in the pane, unsaved edits and all, shown in
// the web browser by the program's own server (see liveserver.h), which
// follows every edit. The text is sent 150 ms after the last edit, and
// never sooner than 100 ms after the text before it; New and Open send the
// new page at once, and the browser goes to it. Sending takes the text out
// of the pane on the window's thread and encodes it on another (see
// editor/pagesnapshot.h): one encoding at a time, and a send asked for
// meanwhile follows it with the text as it is then.

#include "platform/shellopen.h"
#include "platform/textcodec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class LiveServer;
class QPlainTextEdit;
class ServedTree;

class LivePreview : public QObject {
    Q_OBJECT
public:
    // What the pane shows: the page's file (empty for a page never saved),
    // its encoding and the data directory.
    struct Page {
        QString fileName;
        textcodec::Format format;
        QString dataDir;
    };
    // open: hands the browser's entry file to the desktop.
    LivePreview(QPlainTextEdit *pane, std::function<Page()> page, shellopen::Opener open, QObject *parent = nullptr);
    ~LivePreview() override;

    // Ctrl+F5: starts the server the first time, serves the page and opens
    // the browser on a fresh one-time address. Throws tarm::Error when the
    // server cannot listen, the address cannot be written or no browser
    // can be started.
    void show();
    // New and Open have put another page in the pane.
    void pageReplaced();

    // Null until the first show().
    LiveServer *server() const { return m_server; }
    // The file the browser is started on; the one-time address is in it.
    static QString entryFile();

    // The served copy of the page: what Save would write, with the script
    // that follows the versions at its end. On the pane's thread; a send
    // makes the same bytes on another.
    static QByteArray servedBytes(const QPlainTextEdit &pane, const Page &page, quint64 version);
    // The tree for the page as it is named (see servedtree.h).
    static ServedTree treeFor(const Page &page);

Q_SIGNALS:
    // A version of the text has been encoded and is served.
    void sent(quint64 version);

private:
    void edited();
    void sendWhenDue();
    // The text as it is now, encoded on the thread, served when done.
    void send();
    // The same, encoded here and served at once.
    void sendNow();
    void served(quint64 version);
    void writeEntryFile(const QUrl &address);

    QPlainTextEdit *m_pane;
    std::function<Page()> m_page;
    shellopen::Opener m_open;
    LiveServer *m_server = nullptr;   // a child
    QTimer m_quiet;      // 150 ms after the last edit
    QElapsedTimer m_sinceSent;
    quint64 m_version = 0;
    bool m_encoding = false;   // a send's text on the thread
    bool m_sendAgain = false;  // a send asked for meanwhile
    QString m_spare;           // the last text encoded, whose memory the next one takes
};
