#include "pagecheck/checkrun.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

// "W\t3\t7\tKEY\targ\x1f" "arg\tText"
bool parse(QByteArrayView line, CheckMessage &message)
{
    const QList<QByteArray> fields = line.toByteArray().split('\t');
    if (fields.size() != 6 || (fields[0] != "W" && fields[0] != "E"))
        return false;
    message.error = fields[0] == "E";
    message.line = fields[1].toInt();
    message.column = fields[2].toInt();
    message.key = QString::fromUtf8(fields[3]);
    message.arguments.clear();
    if (!fields[4].isEmpty())
        for (const QByteArray &argument : fields[4].split('\x1f'))
            message.arguments << QString::fromUtf8(argument);
    message.english = QString::fromUtf8(fields[5]);
    return message.line > 0;
}

} // namespace

CheckRun::CheckRun(const QString &helper, QByteArray page, QObject *parent)
    : QObject(parent), m_process(new QProcess(this))
{
#ifndef Q_OS_WIN
    // A helper that dies before it has read the whole page must not take
    // the program with it: the write then fails instead.
    ::signal(SIGPIPE, SIG_IGN);
#endif
    m_process->setProgram(helper);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CheckRun::read);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Outcome::NotStarted);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        read();
        end(status == QProcess::CrashExit || code != 0 ? Outcome::Crashed : Outcome::Done);
    });
    // Handed to the pipe a piece at a time as it takes them, while the
    // window goes on: given at once, a 20 MB page was copied into the
    // process's buffer in one turn of the event loop.
    m_page = std::move(page);
    connect(m_process, &QProcess::bytesWritten, this, &CheckRun::writeMore);
    connect(m_process, &QProcess::started, this, &CheckRun::writeMore);
    m_process->start(QIODevice::ReadWrite);
}

void CheckRun::writeMore()
{
    constexpr qsizetype kPiece = 1 << 20;
    if (m_written >= m_page.size() || m_process->bytesToWrite() > 0)
        return;
    const qsizetype size = std::min(kPiece, m_page.size() - m_written);
    m_process->write(m_page.constData() + m_written, size);
    m_written += size;
    if (m_written >= m_page.size()) {
        m_process->closeWriteChannel();
        m_page.clear();
    }
}

CheckRun::~CheckRun()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString CheckRun::installedHelper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tarm-pagecheck");
}

void CheckRun::read()
{
    // Past the ones kept, a message is only counted, so a page with a
    // million of them costs a count of line ends.
    if (m_messages.size() >= kKept) {
        const QByteArray more = m_process->readAllStandardOutput();
        m_dropped += more.count('\n');
        return;
    }
    m_pending += m_process->readAllStandardOutput();
    qsizetype from = 0;
    const qsizetype before = m_messages.size();
    for (qsizetype end; m_messages.size() < kKept && (end = m_pending.indexOf('\n', from)) >= 0; from = end + 1) {
        CheckMessage message;
        if (!parse(QByteArrayView(m_pending).sliced(from, end - from), message))
            continue;
        m_messages << message;
    }
    m_pending.remove(0, from);
    if (m_messages.size() >= kKept) {
        m_dropped += m_pending.count('\n');
        m_pending.clear();
    }
    if (m_messages.size() != before)
        Q_EMIT arrived();
}

void CheckRun::end(Outcome outcome)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    Q_EMIT finished();
}
