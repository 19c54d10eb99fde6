#pragma once
// The program's file dialogs: Qt's own widget dialog (its layout takes a
// control of ours, and it never moves the current directory), made in one
// place with the filters the program lists, and run through modal::exec
// with the name last chosen in it offered again.

#include <QString>
#include <QStringList>

class QComboBox;
class QFileDialog;
class QWidget;

namespace filedialogs {

struct Setup {
    const char *objectName;
    QString title;
    QStringList filters;   // "Label (*.a;*.b)", the first one selected
    bool save = false;
    QString defaultSuffix;   // added to a name typed without one
    bool confirmOverwrite = true;
};

QFileDialog *make(QWidget *parent, const Setup &setup);

// Runs the dialog; true when a name was chosen.
bool run(QFileDialog &dialog);

// The name chosen last.
QString chosen(const QFileDialog &dialog);

// A labelled drop-down list below the dialog's own rows.
QComboBox *addChoice(QFileDialog &dialog, const QString &label, const QStringList &items, const char *objectName);

// The patterns of a filter, "Label (*.a;*.b)" giving "*.a" and "*.b": Qt
// splits them at blanks only, and would look for one name "*.a;*.b".
// "*.*" is "*": every file, names without a dot too.
QStringList patternsOf(const QString &filter);

} // namespace filedialogs
