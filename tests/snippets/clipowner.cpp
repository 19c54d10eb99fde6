// Another program on the X display: takes the clipboard with several
// formats at once, says "ready" and then answers requests until it is
// stopped or killed.

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    auto offer = [png] {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("текст другой программы"));
        data->setHtml(QStringLiteral("<p>текст <b>другой</b> программы</p>"));
        data->setData(QStringLiteral("image/png"), png);
        data->setData(QStringLiteral("application/x-other-program"), QByteArray("\x01\x02 private \xfe", 12));
        QGuiApplication::clipboard()->setMimeData(data);
    };
    offer();
    // Ownership is settled once the event loop runs. The X server refuses
    // it when this program's idea of the time is older than the owner's, so
    // offer again (with a later time, after events have arrived) until it
    // takes.
    auto *retry = new QTimer(&app);
    int tries = 0;
    QObject::connect(retry, &QTimer::timeout, [&, retry] {
        if (QGuiApplication::clipboard()->ownsClipboard() || ++tries > 50) {
            retry->stop();
            std::printf(QGuiApplication::clipboard()->ownsClipboard() ? "ready\n" : "failed\n");
            std::fflush(stdout);
            return;
        }
        offer();
    });
    retry->start(100);
    return app.exec();
}
