#pragma once
// The keys, shortcuts and pastes that arrive while the window waits for a
// page on its way: held, not lost, and given back in order to the window
// once the wait is over, as a window that had been busy would have taken
// them from the system's queue. Only the progress dialog's own input
// reaches it meanwhile: a click and Escape (its "Отмена"); every other
// key typed into it is held for the page too. Clicks, the wheel and drops
// anywhere else are dropped, as before.

#include "ui/toolkitprivate.h"

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <variant>
#include <vector>

class QInputMethodEvent;
class QTimer;
class QWidget;

class HeldInput : public QObject {
    Q_OBJECT
public:
    // window: where the input goes back to.
    explicit HeldInput(QWidget *window);
    ~HeldInput() override;

    // From now on the program's input is held.
    void hold();
    // The widget (a dialog) whose own clicks and Escape pass.
    void letThrough(QWidget *dialog);
    // Gives what was held back to the window, in order, once it is the
    // active window again (where its shortcuts work), or after a second
    // at the latest; input that comes meanwhile is held behind it.
    void release();

Q_SIGNALS:
    // What was held has been given back.
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Key = toolkitprivate::SystemKey;
    using Held = std::variant<Key, std::shared_ptr<QInputMethodEvent>>;

    bool isTheDialogs(QObject *watched, QEvent *event) const;
    void replay();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_dialog;
    std::vector<Held> m_held;
    QSet<int> m_heldDown;   // keys whose press was held: their release is too
    QTimer *m_releaseTimer = nullptr;
    bool m_holding = false;
    bool m_releasing = false;
};
