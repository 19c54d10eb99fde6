/*
 * One routine, arrange(), both measures and places: heightForWidth() and rowCount() run it without
 * moving anything, setGeometry() runs it with apply set. The height promised for a width therefore
 * matches the rows later placed at that width. Items belong to the layout from addItem() until
 * takeAt() hands them back.
 */
#include "ui/flowlayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
QLayoutItem *FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

int FlowLayout::rowCount(int width) const
{
    int rows = 0;
    arrange(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest and the tallest minimum, perhaps of different items; the height of all rows comes
    // from heightForWidth().
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply, int *rows) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rowsUsed = 0;
    bool breakBefore = false;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // right() is x + width - 1, hence the + 1: at width 100, a 40 wide item after a 60 wide
        // one still fits. An item wider than the area breaks no empty row.
        const bool full = x > area.x() && x + size.width() > area.right() + 1;
        if (rowsUsed == 0) {
            rowsUsed = 1;
        } else if (breakBefore || full) {
            y += rowHeight;
            x = area.x();
            rowHeight = 0;
            ++rowsUsed;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
        const QWidget *w = item->widget();
        breakBefore = w && w->property("rowBreak").toBool();
    }
    if (rows)
        *rows = rowsUsed;
    const QMargins m = contentsMargins();
    // y began below the top margin, so only the bottom one is added.
    return y + rowHeight - rect.y() + m.bottom();
}
