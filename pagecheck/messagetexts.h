#pragma once
// The page check's messages in Russian. Tidy has no Russian texts: the
// common messages get the program's own, keyed by Tidy's message codes and
// filled in with the message's arguments; the rest keep Tidy's English.

#include <QString>
#include <QStringList>

namespace messagetexts {

// The text for a message of Tidy's key with its string arguments; english
// when the key has no text here or the arguments are not the ones it takes.
QString text(const QString &key, const QStringList &arguments, const QString &english);

// "Строка N, столбец M: текст".
QString line(int line, int column, const QString &text);

} // namespace messagetexts
