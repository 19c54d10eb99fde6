#pragma once
// A window whose controls are made the first time they are needed, not
// when the window is: start-up creates every dialog, and most runs open few
// of them. The window itself (its name, caption, size and place) exists
// from the start; its controls are made when it is first shown, or by
// ensureControls() for code that reaches them before that.

#include <QWidget>

class LazyForm : public QWidget {
public:
    using QWidget::QWidget;

    // Makes the controls if they are not made yet; cheap afterwards.
    void ensureControls()
    {
        if (m_built)
            return;
        m_built = true;
        buildControls();
    }
    bool controlsBuilt() const { return m_built; }

    void setVisible(bool visible) override
    {
        // Before the window shows, so the new controls show with it.
        if (visible)
            ensureControls();
        QWidget::setVisible(visible);
    }

protected:
    // Makes the controls from the form's design and sets them up.
    virtual void buildControls() = 0;

private:
    bool m_built = false;
};
