#include "app/pageopening.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// setPlainText fills about 35 million characters a second here: a 2 MB
// page in 60 ms, within what a key press may take.
qint64 waitedBytes = 2 << 20;
int dialogMs = 1000;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

PageOpening::PageOpening(const QString &path, QPlainTextEdit &pane, QWidget *window)
    : m_path(path), m_window(window), m_loader(std::make_unique<PageLoader>(path, pane))
{
    m_dialogTimer.setSingleShot(true);
    connect(&m_dialogTimer, &QTimer::timeout, this, &PageOpening::showDialog);
}

PageOpening::~PageOpening()
{
    qApp->removeEventFilter(this);
    delete m_dialog;
    if (m_loader)
        PageLoader::abandon(std::move(m_loader));
}

void PageOpening::start()
{
    if (QFileInfo(m_path).size() < waitedBytes) {
        m_loader->wait(-1);
        end();
        return;
    }
    qApp->installEventFilter(this);
    connect(m_loader.get(), &PageLoader::finished, this, &PageOpening::end);
    m_dialogTimer.start(dialogMs);
}

void PageOpening::showDialog()
{
    m_dialog = new QProgressDialog(QStringLiteral("Открытие страницы…"), QStringLiteral("Отмена"), 0, 0, m_window);
    m_dialog->setObjectName(QStringLiteral("OpenProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Тарм"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &PageOpening::cancel);
    m_dialog->show();
}

void PageOpening::cancel()
{
    if (m_ended)
        return;
    PageLoader::abandon(std::move(m_loader));
    end();
}

void PageOpening::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_dialogTimer.stop();
    qApp->removeEventFilter(this);
    if (m_dialog) {
        // Closed at once, not later: the window gets its activation back
        // before the page is put in. reset() stops the timer that would
        // show it again.
        m_dialog->reset();
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    Q_EMIT finished();
}

PageLoader::Loaded PageOpening::take()
{
    if (!m_loader)
        return {};
    return std::exchange(m_loader, nullptr)->take();
}

bool PageOpening::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()))
        return false;
    // The dialog's own: its button and Escape.
    for (QObject *o = watched; o; o = o->parent())
        if (o == m_dialog)
            return false;
    return true;
}

void PageOpening::setThresholdsForTests(qint64 bytes, int ms)
{
    waitedBytes = bytes;
    dialogMs = ms;
}
