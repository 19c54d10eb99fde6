#include "app/heldinput.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool isPointer(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

HeldInput::HeldInput(QWidget *window) : m_window(window) {}

HeldInput::~HeldInput()
{
    qApp->removeEventFilter(this);
}

void HeldInput::hold()
{
    if (m_holding)
        return;
    m_holding = true;
    qApp->installEventFilter(this);
}

void HeldInput::letThrough(QWidget *dialog)
{
    m_dialog = dialog;
}

void HeldInput::release()
{
    if (!m_holding || m_releasing)
        return;
    m_releasing = true;
    // The window gets its activation back from the system once the dialog
    // has gone; before, its shortcuts would not answer.
    if (m_window && m_window->isActiveWindow()) {
        replay();
        return;
    }
    m_releaseTimer = new QTimer(this);
    m_releaseTimer->setSingleShot(true);
    connect(m_releaseTimer, &QTimer::timeout, this, &HeldInput::replay);
    m_releaseTimer->start(1000);
}

void HeldInput::replay()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_releasing = false;
    delete std::exchange(m_releaseTimer, nullptr);
    qApp->removeEventFilter(this);
    const std::vector<Held> held = std::exchange(m_held, {});
    m_heldDown.clear();
    for (const Held &input : held) {
        // The window may go with a key (Exit); what follows goes with it.
        QWindow *window = m_window ? m_window->window()->windowHandle() : nullptr;
        if (!window)
            break;
        if (const Key *key = std::get_if<Key>(&input)) {
            // Delivered at once, in order with the held input around it.
            toolkitprivate::deliverKeyNow(window, *key);
        } else if (QObject *focus = window->focusObject()) {
            QCoreApplication::sendEvent(focus, std::get<std::shared_ptr<QInputMethodEvent>>(input).get());
        }
    }
    Q_EMIT released();
}

bool HeldInput::isTheDialogs(QObject *watched, QEvent *event) const
{
    if (!m_dialog)
        return false;
    bool inside = watched == m_dialog->windowHandle();
    for (QObject *o = watched; o && !inside; o = o->parent())
        inside = o == m_dialog;
    if (!inside)
        return false;
    // The dialog's Escape is a shortcut of its own.
    if (isPointer(event->type()) || event->type() == QEvent::Shortcut)
        return true;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    if (m_releasing && event->type() == QEvent::WindowActivate && m_window && watched == m_window->window()) {
        // The window is the active one now, where its shortcuts answer;
        // the input held goes before anything that comes after.
        replay();
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (isTheDialogs(watched, event))
            return false;
        // Taken as the key's own: no shortcut runs now; the press that
        // follows is held, and replayed, shortcut and all.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        if (isTheDialogs(watched, event))
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        m_held.push_back(Key{key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                             key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                             ushort(key->count()), ulong(key->timestamp())});
        m_heldDown.insert(key->key());
        return true;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The release of a key pressed before the hold (the Enter that
        // chose the file) goes where it goes.
        if (!m_heldDown.remove(key->key()))
            return false;
        m_held.push_back(Key{key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                             key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                             ushort(key->count()), ulong(key->timestamp())});
        return true;
    }
    case QEvent::InputMethod:
        m_held.push_back(std::shared_ptr<QInputMethodEvent>(static_cast<QInputMethodEvent *>(event)->clone()));
        return true;
    case QEvent::Shortcut:
        return !isTheDialogs(watched, event);
    default:
        return isPointer(event->type()) && !isTheDialogs(watched, event);
    }
}
