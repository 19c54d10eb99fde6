#include "support/testsupport.h"

#include "app/modal.h"
#include "app/startup.h"
#include "platform/shellopen.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

namespace testsupport {

QString sourceDir()
{
    return qEnvironmentVariable("TARM_SOURCE_DIR");
}

static void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &entry : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

DataDir::DataDir(bool withShippedData)
    : m_previous(QDir::currentPath())
{
    if (withShippedData)
        copyTree(sourceDir() + QStringLiteral("/data"), m_dir.path());
    QDir::setCurrent(m_dir.path());
}

DataDir::~DataDir()
{
    QDir::setCurrent(m_previous);
}

void DataDir::write(const QString &relative, const QByteArray &bytes) const
{
    QFile f(file(relative));
    QDir().mkpath(QFileInfo(f).path());
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write a fixture file");
}

QByteArray DataDir::read(const QString &relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool DataDir::exists(const QString &relative) const
{
    return QFileInfo::exists(file(relative));
}

Forms::Forms()
{
    startup::createForms();
}

Forms::~Forms()
{
    startup::destroyForms();
}

ModalScript::ModalScript()
{
    modal::setResponder([this](QDialog &dialog) {
        QString line = dialog.windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            line += QStringLiteral(" | ") + box->text();
        m_shown << line;
        if (m_answers.isEmpty()) {
            qWarning("unexpected dialog: %s", qPrintable(line));
            return int(QDialog::Rejected);
        }
        return m_answers.takeFirst()(dialog);
    });
}

ModalScript::~ModalScript()
{
    modal::setResponder({});
}

ModalScript &ModalScript::then(Answer answer)
{
    m_answers << std::move(answer);
    return *this;
}

ModalScript::Answer chooseFile(const QString &path)
{
    return [path](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(path);
        return int(QDialog::Accepted);
    };
}

ModalScript::Answer pressButton(const QString &text)
{
    return [text](QDialog &dialog) {
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            if (button->text().remove(u'&') == text) {
                button->click();
                return dialog.result();
            }
        }
        qWarning("no button %s", qPrintable(text));
        return int(QDialog::Rejected);
    };
}

ModalScript::Answer cancel()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

OpenRecorder::OpenRecorder()
{
    shellopen::setHandlerForTests([this](const QString &path) { m_paths << path; });
}

OpenRecorder::~OpenRecorder()
{
    shellopen::setHandlerForTests({});
}

} // namespace testsupport
