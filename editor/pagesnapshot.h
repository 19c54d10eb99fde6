#pragma once
// The page's text taken out of the document on the window's thread, as
// cheaply as it can be (one copy of the document's runs), and its bytes as
// Save would write them made from that copy on any thread: the live
// preview and the page check encode a 20 MB page while the window goes on.
//
// The copy is what the file holds as characters: the document's text from
// its start, nothing at a long line's joins (see pagetext.h), a line end
// character at every other line end, and the last block's separator only
// when the file's last line ends with a line end.

#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QTextDocument;

namespace pagesnapshot {

// On the document's thread. spare: a string whose memory the copy may
// use (a copy taken before and done with): fresh memory costs a page
// fault per four kilobytes.
QString take(const QTextDocument &document, textcodec::Format format, QString spare = QString());

// On any thread: memory for take()'s copy of a document of about this
// many characters, each of its pages already touched, so that the first
// copy does not take its page faults on the window's thread.
QString spareFor(qsizetype characters);

// On any thread: the bytes pagefile::bytes(path, document, format) gives
// for the document the text was taken from, and `appended` written after
// them as the file's encoding writes it. None when a character the
// encoding cannot hold lies in a page's markup, whose escape depends on
// where in the page it stands: only the document can tell, so those
// bytes are made from it (pagefile::bytes) on its own thread. Encoded in
// parts of split's size side by side.
std::optional<QByteArray> bytes(const QString &path, QStringView text, textcodec::Format format,
                                QStringView appended = {}, parallel::Split split = {});

} // namespace pagesnapshot
