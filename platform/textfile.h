#pragma once
// Text files as the program's text controls see them: Windows-1251 bytes,
// lines ended by CR LF when written, by CR LF, LF or CR when read.

#include <QByteArray>
#include <QString>

namespace textfile {

// Whether a refusal says why on a second line: for the files the user
// names.
enum class Reason { Omitted, Given };

// The whole file's bytes. Throws tarm::Error "Cannot open file %s" when
// the file cannot be opened or read, or is refused: anything but a regular
// file (a FIFO, a device, a folder), opened without waiting for it, with
// the reason "Это не обычный файл.", and a file whose text would not fit in
// the memory the system has available, "Недостаточно памяти, чтобы открыть
// файл.".
QByteArray readBytes(const QString &path, Reason reason = Reason::Omitted);

// Whether a text of this many bytes may be opened in the memory the
// system has available: the check readBytes() makes.
bool fitsInMemory(qint64 size);

// The whole file read as lines joined by '\n' (the break that ends the last
// line adds no empty line), as readBytes() reads it.
QString read(const QString &path, Reason reason = Reason::Omitted);

} // namespace textfile
