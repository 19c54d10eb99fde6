/*
 * Turns a left press followed by a release inside the label into clicked(), with m_pressed
 * carrying the press over to the release.
 */
#include "actions/linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget *parent)
    : QLabel(parent)
{
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the label takes the click back.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, once m_pressed is reset and QLabel has handled the release.
    if (click)
        Q_EMIT clicked();
}
