#pragma once
// What the recovery tests share: the journals in the state folder, read
// back, and journals an ended run would have left, made by hand.

#include "platform/statefiles.h"
#include "recovery/journalfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace recoverytest {

// The pane's text read block by block, as the user sees it.
inline QString paneText(const QPlainTextEdit *pane)
{
    QStringList lines;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(u'\n');
}

inline QStringList journals()
{
    return QDir(statepaths::recoveryFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files);
}

inline QByteArray readJournal(const QString &name)
{
    QFile file(QDir(statepaths::recoveryFolder()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text a journal holds, and its header; an empty header's encoding
// for a journal that does not parse.
struct Read {
    journalfile::Header header;
    QString text;
};
inline Read parseJournal(const QByteArray &bytes)
{
    const auto parsed = journalfile::parse(bytes);
    if (!parsed)
        return {};
    return {parsed->header, QString::fromUtf8(bytes.mid(parsed->textOffset))};
}

// Bytes as a journal's file, readable by the user alone as the program
// makes it (a file others may read is not believed).
inline void writeJournalFile(const QString &name, const QByteArray &bytes)
{
    statefiles::open(statepaths::Folder::Recovery);
    QFile file(QDir(statepaths::recoveryFolder()).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(bytes);
    }
}

// A journal as a run that ended without closing leaves it.
inline void leaveJournal(const QString &name, const QString &text, const QString &fileName, const QDateTime &written,
                         int caret = 0, const QString &encoding = QStringLiteral("Windows-1251"))
{
    journalfile::Header header;
    header.written = written;
    header.fileName = fileName;
    header.encoding = encoding;
    header.caret = caret;
    const QByteArray utf8 = text.toUtf8();
    header.textBytes = utf8.size();
    writeJournalFile(name, journalfile::header(header) + utf8);
}

} // namespace recoverytest
