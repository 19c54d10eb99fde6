#pragma once
// What a recovery journal holds: a short header of text lines (when it was
// written, the page's file name and that file's identity, the page's
// encoding, the caret position and the text's length), an empty line, and
// the page's text in UTF-8 whatever the page's encoding.

#include "platform/fileidentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace journalfile {

struct Header {
    QDateTime written;
    QString fileName;   // empty for a page that is nobody's file yet
    std::optional<fileidentity::Identity> identity;
    QString encoding;
    int caret = 0;
    qint64 textBytes = 0;
};

// The most a header takes, whatever its file name.
constexpr qsizetype kMaxHeader = 64 * 1024;

QByteArray header(const Header &header);

struct Parsed {
    Header header;
    qsizetype textOffset = 0;
};
// Nothing for bytes that are no header this version of the program can
// read (damaged, or written by a newer version).
std::optional<Parsed> parse(QByteArrayView start);

} // namespace journalfile
