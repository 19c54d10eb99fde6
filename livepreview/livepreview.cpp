#include "livepreview/livepreview.h"

#include "editor/pagefile.h"
#include "editor/pagesnapshot.h"
#include "livepreview/liveserver.h"
#include "livepreview/servedtree.h"
#include "platform/backgroundjob.h"
#include "platform/datapaths.h"
#include "platform/errors.h"
#include "platform/shellopen.h"
#include "platform/statefiles.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <optional>

namespace {

// In the state folder: the page the browser is sent to first.
const QByteArray kEntryName = "live-preview.html";

constexpr int kQuietMs = 150;
constexpr int kLeastGapMs = 100;

// Keeps a web socket open and loads the page again when a newer version is
// served, where the reader had scrolled to; goes to the page at another
// address when the program shows another. ASCII only: it is encoded with
// the page in the page's encoding.
const char kScript[] = R"(<script>(function () {
  var version = "%1", key = "tarm-live-scroll:" + location.pathname;
  try {
    var kept = JSON.parse(sessionStorage.getItem(key) || "null");
    sessionStorage.removeItem(key);
    if (kept) {
      var back = function () { window.scrollTo(kept[0], kept[1]); };
      if (document.readyState === "complete") back(); else addEventListener("load", back);
    }
  } catch (e) {}
  function connect() {
    var socket = new WebSocket("ws://" + location.host + "%2");
    socket.onmessage = function (event) {
      var now = JSON.parse(event.data);
      if (now.page !== decodeURIComponent(location.pathname)) {
        location.assign(now.page.split("/").map(encodeURIComponent).join("/"));
      } else if (now.version !== version) {
        try { sessionStorage.setItem(key, JSON.stringify([window.scrollX, window.scrollY])); } catch (e) {}
        location.reload();
      }
    };
    socket.onclose = function () { setTimeout(connect, 1000); };
  }
  connect();
})();</script>
)";

QString scriptFor(quint64 version)
{
    return QString::fromLatin1(kScript).arg(version).arg(LiveServer::socketPath());
}

// The name the page is served as, which tells markup from a script or a
// style sheet.
QString servedName(const LivePreview::Page &page)
{
    return page.fileName.isEmpty() ? datapaths::previewFile(page.dataDir) : page.fileName;
}

// What the thread hands back: the bytes, when the text alone could tell
// them, and the text, whose memory the next send takes.
struct Encoded {
    std::optional<QByteArray> bytes;
    QString text;
};

} // namespace

LivePreview::LivePreview(QPlainTextEdit *pane, std::function<Page()> page, shellopen::Opener open, QObject *parent)
    : QObject(parent), m_pane(pane), m_page(std::move(page)), m_open(std::move(open))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &LivePreview::sendWhenDue);
    // The pane's own signal: Open gives the pane another document.
    connect(m_pane, &QPlainTextEdit::textChanged, this, &LivePreview::edited);
}

LivePreview::~LivePreview() = default;

QString LivePreview::entryFile()
{
    return statepaths::folder() + u'/' + QString::fromLatin1(kEntryName);
}

ServedTree LivePreview::treeFor(const Page &page)
{
    // A page never saved is served from the data directory's work folder,
    // as Preview writes it, and nothing else with it.
    if (page.fileName.isEmpty())
        return ServedTree::ownFolderOf(datapaths::previewFile(page.dataDir));
    return ServedTree::forPage(page.fileName, QDir::homePath());
}

QByteArray LivePreview::servedBytes(const QPlainTextEdit &pane, const Page &page, quint64 version)
{
    const QTextDocument &document = *pane.document();
    pagefile::Insertion script;
    // At the very end: before the page's own markup it would push a charset
    // declaration out of the bytes the browser looks in, or end the head.
    // The end of what is written: a last line without a line end leaves
    // the last block's separator out.
    script.position = document.characterCount() - (page.format.finalLineEnd ? 0 : 1);
    script.text = scriptFor(version);
    return pagefile::bytes(servedName(page), document, page.format, script);
}

void LivePreview::show()
{
    if (!m_server) {
        auto *server = new LiveServer(this);
        if (!server->start()) {
            delete server;
            throw tarm::Error(QStringLiteral("Не удалось запустить сервер просмотра вживую."));
        }
        m_server = server;
        connect(m_server, &LiveServer::entered, this, [] { QFile::remove(entryFile()); });
    }
    m_quiet.stop();
    // The browser is started on the page just served.
    sendNow();
    writeEntryFile(m_server->newEntry());
    m_open(entryFile());
    // The first send's copy of the text would otherwise take fresh memory
    // on the window's thread: a page fault per four kilobytes, 35 ms of a
    // key's wait on the 20 MB page.
    if (m_spare.isNull())
        backgroundjob::run<QString>(
            this, [characters = m_pane->document()->characterCount()] { return pagesnapshot::spareFor(characters); },
            [this](QString spare) {
                if (m_spare.isNull())
                    m_spare = std::move(spare);
            });
}

void LivePreview::pageReplaced()
{
    if (!m_server)
        return;
    m_quiet.stop();
    sendWhenDue();
}

void LivePreview::edited()
{
    if (m_server)
        m_quiet.start();
}

void LivePreview::sendWhenDue()
{
    const qint64 since = m_sinceSent.isValid() ? m_sinceSent.elapsed() : kLeastGapMs;
    if (since < kLeastGapMs) {
        m_quiet.start(int(kLeastGapMs - since));
        return;
    }
    send();
}

void LivePreview::sendNow()
{
    const Page page = m_page();
    ++m_version;
    m_server->serve(treeFor(page), servedBytes(*m_pane, page, m_version), m_version);
    served(m_version);
}

void LivePreview::send()
{
    if (m_encoding) {
        m_sendAgain = true;
        return;
    }
    const Page page = m_page();
    const quint64 version = ++m_version;
    QString text = pagesnapshot::take(*m_pane->document(), page.format, std::move(m_spare));
    m_encoding = true;
    backgroundjob::run<Encoded>(
        this,
        [text, name = servedName(page), format = page.format, script = scriptFor(version)] {
            return Encoded{pagesnapshot::bytes(name, text, format, script), text};
        },
        [this, tree = treeFor(page), version](Encoded encoded) {
            m_encoding = false;
            m_spare = std::move(encoded.text);
            // Ctrl+F5 meanwhile has served a newer text.
            if (version > m_server->version()) {
                if (encoded.bytes)
                    m_server->serve(tree, std::move(*encoded.bytes), version);
                else
                    // Only the document can tell how to write its text:
                    // as it is now, which is no older.
                    m_server->serve(treeFor(m_page()), servedBytes(*m_pane, m_page(), version), version);
                served(version);
            }
            if (m_sendAgain) {
                m_sendAgain = false;
                send();
            }
        });
}

void LivePreview::served(quint64 version)
{
    m_sinceSent.start();
    m_quiet.setInterval(kQuietMs);
    Q_EMIT sent(version);
}

void LivePreview::writeEntryFile(const QUrl &address)
{
    const QByteArray target = address.toEncoded();
    const QByteArray page = "<!DOCTYPE html><meta charset=\"utf-8\"><title>Tarm</title>"
                            "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\">\n";
    // Made anew, readable by this user alone, never through a link planted
    // in its place.
    statefiles::writeFile(statepaths::Folder::State, kEntryName, page);
}
