#pragma once
// One check of a page by the helper process (helper/main.cpp): the page's
// UTF-8 bytes go to its standard input, its messages come back a line
// each as it finds them. It never blocks the window; dropping the run
// kills the process, which is the only real cancel of Tidy.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

struct CheckMessage {
    bool error = false;   // else a warning
    int line = 0;         // from 1
    int column = 0;       // from 1, in code points
    QString key;          // Tidy's name for it, "MISSING_ENDTAG_FOR"
    QStringList arguments;
    QString english;      // Tidy's own text
};

class CheckRun : public QObject {
    Q_OBJECT
public:
    // At most this many messages are kept; the rest are counted.
    static constexpr int kKept = 1000;

    enum class Outcome { Running, Done, Crashed, NotStarted };

    CheckRun(const QString &helper, QByteArray page, QObject *parent = nullptr);
    ~CheckRun() override;

    const QList<CheckMessage> &messages() const { return m_messages; }
    qsizetype dropped() const { return m_dropped; }
    Outcome outcome() const { return m_outcome; }

    // The helper's path beside the program's own file.
    static QString installedHelper();

Q_SIGNALS:
    // More messages have come.
    void arrived();
    void finished();

private:
    void read();
    void writeMore();
    void end(Outcome outcome);

    QProcess *m_process;   // a child
    QByteArray m_page;     // what is still to be written
    qsizetype m_written = 0;
    QByteArray m_pending;  // the start of a line not yet whole
    QList<CheckMessage> m_messages;
    qsizetype m_dropped = 0;
    Outcome m_outcome = Outcome::Running;
};
