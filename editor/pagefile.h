#pragma once
// The document file: the pane's whole text in the file's own format (see
// platform/textcodec.h): its encoding, Windows-1251 unless the file was
// found in another, lines separated by its line ends and the last one
// ended as the file had it (a new page: CR LF after every line).

#include "platform/fileidentity.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QTextDocument;
class WriteFaults;

namespace pagefile {

// Text that the file gets at a place of the document without the document
// holding it (the base element of Preview's work copy).
struct Insertion {
    int position = -1;  // a document position; -1: nothing is inserted
    QString text;
};

// Writes the document to path in the format, replacing the file safely;
// returns the identity of the file written. Faults, where a test passes
// them, are met by the write (see platform/writefaults.h).
// A character the encoding cannot hold is written as its place in the
// file needs (see editor/pageplaces.h): a numeric character reference in
// markup, an escape in a script or style sheet; a .js or .css file is
// script or style sheet throughout. The document is encoded in parts of
// split's size side by side.
std::optional<fileidentity::Identity> write(const QString &path, const QTextDocument &document,
                                            textcodec::Format format = {}, const Insertion &insertion = {},
                                            WriteFaults *faults = nullptr, parallel::Split split = {});

// The bytes write() would put in the file at path (its name tells markup
// from a script or style sheet), in memory: what the live preview serves.
QByteArray bytes(const QString &path, const QTextDocument &document, textcodec::Format format = {},
                 const Insertion &insertion = {});

// A page file as Open finds it: its text for the pane and what its bytes
// and declaration say; a refusal says why (see textfile::readBytes). A
// page whose opening would take more memory than the system can give, or
// whose text the document cannot hold, is refused before it is decoded
// (see editor/pagememory.h). `stopped` is asked along the way; once it
// says so, the page comes back empty and half read. Read in `encoding`
// when one is given, else in what the bytes say.
struct Page {
    QString text;
    textcodec::Detected detected;
};
Page read(const QString &path, const std::function<bool()> &stopped = {},
          std::optional<textcodec::Encoding> encoding = std::nullopt);

} // namespace pagefile
