/*
 * Turns failures into Error objects that carry the text to show. An errno value goes through
 * ioCodeFromErrno to a program code, and ioError puts that code's text from ioErrorText into the
 * Error. The other makers build their text directly, around a path or as a fixed sentence.
 */
#include "platform/errors.h"

#include <cerrno>

namespace tarm {

// m_utf8 is built from m_text, not from the moved-out parameter, so m_text must stay declared
// first. Keeping the bytes in the object keeps the pointer what() returns valid.
Error::Error(QString text)
    : m_text(std::move(text)), m_utf8(m_text.toUtf8())
{
}

QString ioErrorText(int code)
{
    switch (code) {
    case FileNotFound: return QStringLiteral("File not found");
    case PathNotFound: return QStringLiteral("Invalid filename");
    case TooManyOpenFiles: return QStringLiteral("Too many open files");
    case AccessDenied: return QStringLiteral("File access denied");
    case ReadBeyondEnd: return QStringLiteral("Read beyond end of file");
    case DiskFull: return QStringLiteral("Disk full");
    case InvalidNumericInput: return QStringLiteral("Invalid numeric input");
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

int ioCodeFromErrno(int err)
{
    switch (err) {
    // A missing file gives 3 here, not FileNotFound, so ENOENT shows as "Invalid filename".
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return AccessDenied;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return DiskFull;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    default:
        return 0;
    }
}

Error ioErrorFromErrno(int err)
{
    const int code = ioCodeFromErrno(err);
    // 0 means no code fits, so the errno itself goes into the text: EIO, 5 on Linux, gives "I/O
    // error 5".
    return code ? ioError(code) : Error(QStringLiteral("I/O error %1").arg(err));
}

Error ioError(int code)
{
    return Error(ioErrorText(code));
}

Error iniWriteError(const QString &path)
{
    return Error(QStringLiteral("Unable to write to %1").arg(path));
}

Error cannotOpenFile(const QString &path)
{
    return Error(QStringLiteral("Cannot open file %1").arg(path));
}

Error noViewer(const QString &path)
{
    return Error(QStringLiteral("Не удалось открыть %1: не найдена программа для просмотра страниц.").arg(path));
}

Error notRegularFile()
{
    return Error(QStringLiteral("Это не обычный файл."));
}

QString withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

} // namespace tarm
