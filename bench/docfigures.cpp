// The document commands on the 20 MB page: Open, Save and Preview.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

namespace bench {

namespace {

void openPage(const QString &name, const QString &path, const QString &text, QPlainTextEdit *bare)
{
    const QString small = QStringLiteral("<html>");
    bool opened = true;
    const Side program{[] {
                           newPageInProgram();
                           waitForIdleLayout();
                       },
                       [&] {
                           openInProgram(path);
                           showNow();
                           opened = opened && mainWindow()->RichEdit1->blockCount() == text.count(u'\n') + 1;
                       }};
    const Side floor{[&] {
                         bare->setPlainText(small);
                         showNow();
                     },
                     [&] {
                         bare->setPlainText(text);
                         showNow();
                     }};
    const Medians m = timePair(5, program, floor);
    report(name, m.program / m.floor, QStringLiteral("1.25"),
           both(m, QStringLiteral("ms")) + (opened ? QString() : QStringLiteral("; the page did not open")));
}

void savePage(const Workspace &ws, const QString &name, const QString &path, const QByteArray &bytes)
{
    // Opened under its own name, the page is saved there without a dialog.
    showInProgram(path);
    const QString floorPath = QDir(ws.folder).filePath(QStringLiteral("floor.html"));
    // Each save hands the finishing of the file it replaced (syncing the
    // new copy, freeing the old one) to a thread of its own; that is over
    // before either side's next turn, as it is between a user's saves.
    const Side program{[] { atomicfile::waitUntilOnDisk(); }, [] { saveInProgram(); }};
    const Side floor{[&] {
                         atomicfile::waitUntilOnDisk();
                         QFile::remove(floorPath);
                     },
                     [&] {
                         QFile file(floorPath);
                         if (file.open(QIODevice::WriteOnly))
                             file.write(bytes);
                     }};
    const Medians m = timePair(15, program, floor);
    QFile saved(path);
    const bool same = saved.open(QIODevice::ReadOnly) && saved.readAll() == bytes;

    QFile::remove(floorPath);
    report(name, m.program / m.floor, QStringLiteral("1.5"),
           both(m, QStringLiteral("ms"))
               + (same ? QString() : QStringLiteral("; the saved bytes differ")));
}

} // namespace

void openFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    openPage(QStringLiteral("open_20mb"), ws.pagePath, ws.text, bare);
}

void saveFigure(const Workspace &ws)
{
    savePage(ws, QStringLiteral("save_20mb"), ws.pagePath, ws.page);
}

// The same page in UTF-8: opened, told apart from Windows-1251, saved.
void utf8Figures(const Workspace &ws, QPlainTextEdit *bare)
{
    openPage(QStringLiteral("open_20mb_utf8"), ws.utf8Path, ws.text, bare);

    bool found = true;
    const Medians d = timePair(15, {{}, [&] {
                                        found = found && textcodec::detect(ws.utf8Page, false).format.encoding
                                                             == textcodec::Encoding::Utf8;
                                    }},
                               {{}, [&] { found = found && QByteArrayView(ws.utf8Page).isValidUtf8(); }});
    report(QStringLiteral("detect_20mb"), d.program / d.floor, QStringLiteral("2"),
           both(d, QStringLiteral("ms"), 2) + (found ? QString() : QStringLiteral("; not found to be UTF-8")));

    savePage(ws, QStringLiteral("save_20mb_utf8"), ws.utf8Path, ws.utf8Page);
}

// The same page in KOI8-R with no declaration: guessed, opened, and read
// and written beside Qt's own converters of the same bytes. KOI8-R has no
// guillemets and no dash, which the page uses: they become the ASCII
// quote and hyphen, so that every character of the text has its byte
// (the figures of a text that stops at its first unwritable character
// measure nothing). Its line ends are LF and its last line has none.
void koi8rFigures(const Workspace &ws, QPlainTextEdit *bare)
{
    const QString text = QString(ws.text).replace(u'«', u'"').replace(u'»', u'"').replace(u'—', u'-');
    QStringEncoder toKoi8r("KOI8-R");
    const QByteArray page = toKoi8r(text);
    const QString path = QDir(ws.folder).filePath(QStringLiteral("koi8r.html"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(page);
    file.close();
    openPage(QStringLiteral("open_20mb_koi8r"), path, text, bare);

    bool found = true;
    const Medians d = timePair(15, {{}, [&] {
                                        const textcodec::Detected detected = textcodec::detect(page, false);
                                        found = found && detected.format.encoding == textcodec::Encoding::Koi8R
                                             && detected.guessed;
                                    }},
                               {{}, [&] { found = found && QByteArrayView(ws.utf8Page).isValidUtf8(); }});
    report(QStringLiteral("detect_20mb_koi8r"), d.program / d.floor, QStringLiteral("2"),
           both(d, QStringLiteral("ms"), 2) + (found ? QString() : QStringLiteral("; not found to be KOI8-R")));

    QString decoded;
    const Medians decode = timePair(
        15, {{[&] { decoded.clear(); }}, [&] { decoded = textcodec::decodeLines(page, textcodec::Encoding::Koi8R); }},
        {{[&] { decoded.clear(); }}, [&] {
             QStringDecoder decoder("KOI8-R");
             decoded = decoder(page);
         }});
    const bool decodes = textcodec::decodeLines(page, textcodec::Encoding::Koi8R) == text;
    report(QStringLiteral("decode_koi8r"), decode.program / decode.floor, QStringLiteral("1.5"),
           both(decode, QStringLiteral("ms")) + (decodes ? QString() : QStringLiteral("; decoded text differs")));

    QByteArray encoded;
    const Medians encode = timePair(
        15, {{[&] { encoded.clear(); }}, [&] {
             QByteArray out;
             textcodec::appendWritableLines(out, text, textcodec::Encoding::Koi8R, textcodec::LineEnd::Lf);
             encoded = std::move(out);
         }},
        {{[&] { encoded.clear(); }}, [&] {
             QStringEncoder encoder("KOI8-R");
             encoded = encoder(text);
         }});
    QByteArray back;
    textcodec::appendWritableLines(back, text, textcodec::Encoding::Koi8R, textcodec::LineEnd::Lf);
    report(QStringLiteral("encode_koi8r"), encode.program / encode.floor, QStringLiteral("1.5"),
           both(encode, QStringLiteral("ms")) + (back == page ? QString() : QStringLiteral("; encoded bytes differ")));
}

void previewFigure(const Workspace &ws)
{
    // Opened under its own name, the page gets a base element in the work
    // copy, after a search of the whole text: the page has no head, html
    // or doctype, so it goes at the start, and no base element ends the
    // search early. The floor is Save, which writes the same bytes but for
    // the element; the search reads the 20 MB text once more, side by side
    // in parts as the writer encodes it, and has a tag to follow every few
    // characters. No browser is started.
    showInProgram(ws.pagePath);
    const QString copyPath = QDir(ws.folder).filePath(QStringLiteral("_tmf/temp.html"));
    QDir(ws.folder).mkpath(QStringLiteral("_tmf"));
    const Side program{[] { atomicfile::waitUntilOnDisk(); },
                       [] { mainWindow()->control<QAction>(QStringLiteral("Action4"))->trigger(); }};
    const Side floor{[] { atomicfile::waitUntilOnDisk(); }, [] { saveInProgram(); }};
    const Medians m = timePair(15, program, floor);
    QFile copy(copyPath);
    const QByteArray element = "<base href=\"" + QUrl::fromLocalFile(ws.pagePath).toEncoded() + "\">";
    const bool same = copy.open(QIODevice::ReadOnly) && copy.readAll() == element + ws.page;
    report(QStringLiteral("preview_20mb"), m.program / m.floor, QStringLiteral("4"),
           both(m, QStringLiteral("ms")) + (same ? QString() : QStringLiteral("; the work copy's bytes differ")));
}

} // namespace bench
