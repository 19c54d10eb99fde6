// A stand-in for a screen reader, for open_20mb_accessible: on the
// accessibility bus it asks for every object, window and focus event, as a
// reader does, and takes each one the program sends until it is stopped.
// The toolkit's bridge sends a program's events only while a reader has
// asked for them.

#include "bench/figures.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QFile>

#include <utility>

#include <cstdio>

namespace bench {

namespace {

// Tells, once, that the program's events arrive.
class Heard : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void hear(const QDBusMessage &message)
    {
        if (!std::exchange(m_told, true))
            std::fprintf(stderr, "the reader hears %s\n", qPrintable(message.member()));
    }

private:
    bool m_told = false;
};

} // namespace

int screenReaderChild(const QString &readyFile, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        std::fprintf(stderr, "no accessibility bus: %s\n", qPrintable(address.error().message()));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("reader"));
    QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                            QStringLiteral("org.a11y.atspi.Registry"), bus);
    for (const char *event : {"object:", "window:", "focus:"}) {
        const QDBusReply<void> registered = registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event));
        if (!registered.isValid()) {
            std::fprintf(stderr, "the registry refused %s: %s\n", event, qPrintable(registered.error().message()));
            return 1;
        }
    }
    // Every event is delivered here, and read as a reader's library reads it.
    QDBusInterface daemon(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), bus);
    daemon.call(QStringLiteral("AddMatch"), QStringLiteral("type='signal',path_namespace='/org/a11y/atspi/accessible'"));
    Heard heard;
    for (const char *signal : {"TextChanged", "TextCaretMoved", "StateChanged"}) {
        bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QString::fromLatin1(signal),
                    &heard, SLOT(hear(QDBusMessage)));
    }
    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    return app.exec();
}

} // namespace bench

#include "screenreader.moc"
