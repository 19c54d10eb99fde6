#pragma once
// Text files as the program's text controls see them: Windows-1251 bytes,
// lines ended by CR LF when written, by CR LF, LF or CR when read.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>

#include <functional>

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

// How a reader that checks the memory itself reads: the check before
// reading takes the bytes alone, and `stopped` is asked between pieces
// of the read; when it says so the read ends early, bytes incomplete.
struct Reading {
    double peakPerByte = 7;   // as fitsInMemory() takes it
    std::function<bool()> stopped;
};
QByteArray readBytes(const QString &path, Reason reason, const Reading &reading);

// The memory the system can still give the program, in bytes
// (MemAvailable); -1 where it cannot be told.
qint64 availableMemory();

// The refusal of the file with its reason, as readBytes() words them.
tarm::Error refusal(const QString &path, Reason reason, const QString &why);

// "Недостаточно памяти, чтобы открыть файл."
QString noMemoryReason();

// The whole file read as lines joined by '\n' (the break that ends the last
// line adds no empty line), as readBytes() reads it.
QString read(const QString &path, Reason reason = Reason::Omitted);

} // namespace textfile
