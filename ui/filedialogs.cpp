#include "ui/filedialogs.h"

#include "ui/modal.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace filedialogs {

namespace {

const char kLastChosen[] = "lastChosen";

// The widget dialog filters the names in its own file system model before
// any proxy: the patterns go there, as the selected filter lists them.
void useSelectedFilter(QFileDialog &dialog)
{
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        model->setNameFilters(patternsOf(dialog.selectedNameFilter()));
}

// Qt gives a typed name the extension of the filter's one pattern it sees,
// which for "*.html;*.htm;*.shtml" is "shtml": the first pattern's it is.
void keepFirstExtension(QFileDialog &dialog)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QStringList patterns = patternsOf(dialog.selectedNameFilter());
    if (!edit || patterns.size() < 2)
        return;
    const QString qtsChoice = QFileInfo(patterns.join(u';')).suffix();
    const QString first = QFileInfo(patterns.first()).suffix();
    const QString name = edit->text();
    if (!first.isEmpty() && first != qtsChoice && name.endsWith(u'.' + qtsChoice))
        edit->setText(name.chopped(qtsChoice.size()) + first);
}

} // namespace

QStringList patternsOf(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString inside = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    QStringList patterns;
    for (const QString &piece : inside.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = piece.trimmed();
        if (!pattern.isEmpty())
            patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    return patterns;
}

QFileDialog *make(QWidget *parent, const Setup &setup)
{
    auto *dialog = new QFileDialog(parent, setup.title);
    dialog->setObjectName(QLatin1String(setup.objectName));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!setup.confirmOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(setup.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!setup.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(setup.defaultSuffix);
    dialog->setNameFilters(setup.filters);
    // Qt sets its own patterns when a filter is picked, and tells so after.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog] {
        useSelectedFilter(*dialog);
        if (dialog->acceptMode() == QFileDialog::AcceptSave)
            keepFirstExtension(*dialog);
    });
    useSelectedFilter(*dialog);
    return dialog;
}

bool run(QFileDialog &dialog)
{
    const QString last = chosen(dialog);
    if (!last.isEmpty())
        dialog.selectFile(last);
    useSelectedFilter(dialog);
    if (modal::exec(dialog) != QDialog::Accepted)
        return false;
    dialog.setProperty(kLastChosen, dialog.selectedFiles().value(0));
    return true;
}

QString chosen(const QFileDialog &dialog)
{
    return dialog.property(kLastChosen).toString();
}

QComboBox *addChoice(QFileDialog &dialog, const QString &label, const QStringList &items, const char *objectName)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    auto *box = new QComboBox(&dialog);
    box->setObjectName(QLatin1String(objectName));
    box->addItems(items);
    auto *caption = new QLabel(label, &dialog);
    caption->setBuddy(box);
    if (grid) {
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1);
    }
    return box;
}

} // namespace filedialogs
