#pragma once
// The document file: the pane's whole text, lines separated by CR LF and
// followed by one CR LF, in the Windows-1251 code page.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace pagefile {

QByteArray encode(const QTextDocument &document);

// Writes the document to path, replacing the file safely.
void write(const QString &path, const QTextDocument &document);

// The text of a page file for the pane (see textfile::read).
QString read(const QString &path);

} // namespace pagefile
