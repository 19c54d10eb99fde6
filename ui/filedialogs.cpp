#include "ui/filedialogs.h"

#include "ui/modal.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTreeView>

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

// Wide enough for every column of the detailed list (name, size, type and
// date, at the widths Qt gives them) beside the list of places, once its
// layout is known, when it first shows: Qt's own size shows the names and
// a part of the sizes. The user's later size and widths stay with the
// dialog, which is made once and kept.
class WideEnough : public QObject {
public:
    explicit WideEnough(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->removeEventFilter(this);
            if (auto *list = m_dialog->findChild<QTreeView *>(QStringLiteral("treeView")); list && list->isVisible()) {
                const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
                const int missing = list->header()->length() + scrollBar - list->viewport()->width();
                if (missing > 0)
                    m_dialog->resize(m_dialog->width() + missing, m_dialog->height());
            }
            deleteLater();
        }
        return false;
    }

private:
    QFileDialog *m_dialog;
};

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
    new WideEnough(dialog);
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
