/*
 * Splits BROWSER into commands first and puts the address in afterwards, so that blanks or quotes
 * in the address cannot break an argument apart.
 */
#include "platform/browserchoice.h"

#include <QProcess>

namespace browserchoice {

QList<QStringList> browserCommands(const QString &url)
{
    QList<QStringList> out;
    for (const QString &command : qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts)) {
        QStringList arguments = QProcess::splitCommand(command);
        if (arguments.isEmpty())
            continue;
        bool placed = false;
        for (QString &argument : arguments) {
            if (argument.contains(QLatin1String("%s"))) {
                argument.replace(QLatin1String("%s"), url);
                placed = true;
            }
        }
        // For url U, "view -n" becomes view, -n, U, while "view %s -n" becomes view, U, -n.
        if (!placed)
            arguments << url;
        out << arguments;
    }
    return out;
}

} // namespace browserchoice
