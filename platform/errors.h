#pragma once
// The errors a command can end with. A handler that meets one stops where it
// stands and the application's standard error box shows the text.

#include <QByteArray>
#include <QString>

#include <exception>

namespace tarm {

class Error : public std::exception {
public:
    explicit Error(QString text);
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// Input/output error codes and their texts, as the user has always seen them.
enum IoCode {
    FileNotFound = 2,
    PathNotFound = 3,   // shown as "Invalid filename"
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    ReadBeyondEnd = 100,
    DiskFull = 101,
    InvalidNumericInput = 106,
};

QString ioErrorText(int code);

// The code for an errno value of the system, 0 when no code stands for it.
int ioCodeFromErrno(int err);

Error ioError(int code);
// The error for an errno value; one without a code of its own shows as
// "I/O error %d" with the system's number.
Error ioErrorFromErrno(int err);
Error iniWriteError(const QString &path);      // "Unable to write to %s"
Error cannotOpenFile(const QString &path);     // "Cannot open file %s"
// "Не удалось открыть %s: не найдена программа для просмотра страниц."
Error noViewer(const QString &path);
// "Это не обычный файл.": a FIFO, a device or a folder where a file's
// bytes were to be read or written.
Error notRegularFile();

// The text of the standard error box: a full stop is added when the last
// character sorts after "." (so not after ".", ",", "-", ")" or a blank).
QString withFullStop(const QString &text);

} // namespace tarm
