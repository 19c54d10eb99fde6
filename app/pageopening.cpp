#include "app/pageopening.h"

#include "app/heldinput.h"

#include <QFileInfo>
#include <QProgressDialog>

PageOpening::PageOpening(const QString &path, QPlainTextEdit &pane, QWidget *window, const OpeningPolicy &policy,
                         std::optional<textcodec::Encoding> encoding)
    : m_path(path), m_window(window), m_policy(policy),
      m_loader(std::make_unique<PageLoader>(path, pane, policy.beforeRead, encoding))
{
    m_dialogTimer.setSingleShot(true);
    connect(&m_dialogTimer, &QTimer::timeout, this, &PageOpening::showDialog);
}

PageOpening::~PageOpening()
{
    delete m_held;
    delete m_dialog;
    if (m_loader)
        PageLoader::abandon(std::move(m_loader));
}

void PageOpening::start()
{
    if (QFileInfo(m_path).size() < m_policy.waitedBytes) {
        m_loader->wait(-1);
        end();
        return;
    }
    m_held = new HeldInput(m_window);
    m_held->setParent(m_window);
    m_held->hold();
    connect(m_loader.get(), &PageLoader::finished, this, &PageOpening::end);
    m_dialogTimer.start(m_policy.dialogMs);
}

void PageOpening::showDialog()
{
    m_dialog = new QProgressDialog(QStringLiteral("Открытие страницы…"), QStringLiteral("Отмена"), 0, 0, m_window);
    m_dialog->setObjectName(QStringLiteral("OpenProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Тарм"));
    // Not modal: the held input already keeps every key and click from the
    // window, and Qt drops a key the system sends to a window that a modal
    // one blocks, before any filter sees it, until the dialog has the focus:
    // a key typed as the dialog appeared was lost.
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    connect(m_dialog, &QProgressDialog::canceled, this, &PageOpening::cancel);
    m_held->letThrough(m_dialog);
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
    if (m_dialog) {
        // Closed at once, not later: the window gets its activation back
        // before the page is put in. reset() stops the timer that would
        // show it again.
        m_dialog->reset();
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    Q_EMIT finished();
    // Once the page on show is in place; the held input goes with the
    // window if this Open goes first.
    if (HeldInput *held = std::exchange(m_held, nullptr)) {
        connect(held, &HeldInput::released, held, &QObject::deleteLater);
        held->release();
    }
}

PageLoader::Loaded PageOpening::take()
{
    if (!m_loader)
        return {};
    return std::exchange(m_loader, nullptr)->take();
}
