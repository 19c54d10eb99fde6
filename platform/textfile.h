#pragma once
// Text files as the program's text controls see them: Windows-1251 bytes,
// lines ended by CR LF when written, by CR LF, LF or CR when read.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace textfile {

// The whole file read as lines joined by '\n' (the break that ends the last
// line adds no empty line). Throws tarm::Error "Cannot open file %s" when
// the file cannot be opened or read.
QString read(const QString &path);

// Lines to file bytes: each line followed by CR LF.
QByteArray encodeLines(const QStringList &lines);

} // namespace textfile
