#pragma once
// The web browser the user has named in the BROWSER environment variable,
// which desktop programs consult before the desktop's own default (see
// shellopen.h for the order after it).

#include <QList>
#include <QString>
#include <QStringList>

namespace browserchoice {

// The commands BROWSER holds (a list separated by ":"), each as program
// and arguments, with url where an argument says "%s", else after the
// arguments; none when BROWSER is unset or empty.
QList<QStringList> browserCommands(const QString &url);

} // namespace browserchoice
