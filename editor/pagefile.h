#pragma once
// The document file: the pane's whole text, lines separated by CR LF and
// followed by one CR LF, in the Windows-1251 code page.

#include "platform/fileidentity.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QTextDocument;

namespace pagefile {

// Text that the file gets at a place of the document without the document
// holding it (the base element of Preview's work copy).
struct Insertion {
    int position = -1;  // a document position; -1: nothing is inserted
    QString text;
};

// Writes the document to path, replacing the file safely; returns the
// identity of the file written.
std::optional<fileidentity::Identity> write(const QString &path, const QTextDocument &document,
                                             const Insertion &insertion = {});

// The text of a page file for the pane (see textcodec::decodeLines); a
// refusal says why (see textfile::readBytes).
QString read(const QString &path);

} // namespace pagefile
