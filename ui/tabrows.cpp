/*
 * Shows the tabs in as many rows as the width needs, where the base class knows only one. layOut()
 * computes the places afresh from the tabs' size hints; painting, hit testing, the bar's size and
 * the screen reader's rectangles all draw on it, so they agree without a stored layout. The base
 * class still holds the tabs, their texts and the current index, so a choice goes through
 * setCurrentIndex().
 */
#include "ui/tabrows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

TabRowsBar::TabRowsBar(QWidget *parent)
    : QTabBar(parent)
{
    // The base class's one row never scrolls and never shortens a caption:
    // every tab has a place in the rows.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(false);
    setDrawBase(false);
    // Asks Qt for the hover events from which event() keeps m_hovered.
    setAttribute(Qt::WA_Hover);
    installAccessible();
}

int TabRowsBar::layoutWidth() const
{
    // The tab widget gives the bar no more than its own width.
    if (const auto *pages = qobject_cast<const QTabWidget *>(parentWidget()))
        return pages->width();
    return width();
}

QList<QRect> TabRowsBar::layOut(int width) const
{
    QList<QRect> places;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize size = tabSizeHint(i);
        // x > 0 gives a tab wider than the bar a row of its own without an empty one before it. At
        // width 200, tabs 90, 80 and 60 wide: the first two end at 170, 170 + 60 passes 200, and
        // the third starts the next row.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        places << QRect(QPoint(x, y), size);
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return places;
}

// The base class's tabRect() is not virtual and still answers for its one row, so code that needs
// the drawn place asks here. An index out of range gives a null rectangle.
QRect TabRowsBar::rowTabRect(int index) const
{
    return layOut(layoutWidth()).value(index);
}

int TabRowsBar::rowCount() const
{
    int rows = 0;
    // The first row's top is 0, so -1 makes its first tab count as a new row; without tabs the
    // result is 0.
    int lastTop = -1;
    for (const QRect &place : layOut(layoutWidth()))
        if (place.top() != lastTop) {
            ++rows;
            lastTop = place.top();
        }
    return rows;
}

// A point beside the last tab of a short row lies in no tab and gives -1, which callers must
// expect.
int TabRowsBar::rowTabAt(const QPoint &point) const
{
    const QList<QRect> places = layOut(layoutWidth());
    for (int i = 0; i < places.size(); ++i)
        if (places[i].contains(point))
            return i;
    return -1;
}

QSize TabRowsBar::sizeHint() const
{
    int bottom = 0;
    // bottom() is the last line inside the rectangle, hence the + 1: two rows 20 high end at 39
    // and need 40.
    for (const QRect &place : layOut(layoutWidth()))
        bottom = std::max(bottom, place.bottom() + 1);
    return {layoutWidth(), bottom};
}

QSize TabRowsBar::minimumSizeHint() const
{
    // The minimum is the full size, so a layout that honours it does not cut off the lower rows.
    return sizeHint();
}

// QTabBar calls this when its tabs change. The number of rows may change with them, so the parent
// has to ask for the size again, not just have the bar repainted.
void TabRowsBar::tabLayoutChange()
{
    updateGeometry();
    update();
}

bool TabRowsBar::event(QEvent *event)
{
    // The base class finds the tab under the pointer in its own row.
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: {
        const int hovered = event->type() == QEvent::HoverLeave
            ? -1 : rowTabAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        return true;
    }
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int tab = rowTabAt(help->pos());
        if (tab >= 0 && !tabToolTip(tab).isEmpty())
            QToolTip::showText(help->globalPos(), tabToolTip(tab), this);
        else
            QToolTip::hideText();
        return true;
    }
    // A new width can move tabs to other rows, so the whole bar is repainted; the base class still
    // gets these events.
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        update();
        break;
    default:
        break;
    }
    return QTabBar::event(event);
}

void TabRowsBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QList<QRect> places = layOut(layoutWidth());
    for (int i = 0; i < places.size(); ++i) {
        QStyleOptionTab tab;
        // This fills in the text, icon and state, but with the base class's one row in mind, so
        // the place, position and hover state are overwritten after it.
        initStyleOption(&tab, i);
        tab.rect = places[i];
        // Neighbours count only within a row, told by equal tops: five tabs in rows of three and
        // two become Beginning, Middle, End, Beginning, End.
        const bool first = i == 0 || places[i - 1].top() != places[i].top();
        const bool last = i + 1 == places.size() || places[i + 1].top() != places[i].top();
        tab.position = first && last ? QStyleOptionTab::OnlyOneTab
            : first ? QStyleOptionTab::Beginning : last ? QStyleOptionTab::End : QStyleOptionTab::Middle;
        tab.state.setFlag(QStyle::State_MouseOver, i == m_hovered);
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
}

void TabRowsBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int tab = rowTabAt(event->position().toPoint());
    if (tab >= 0 && isTabEnabled(tab))
        setCurrentIndex(tab);
    event->accept();
}

void TabRowsBar::mouseMoveEvent(QMouseEvent *event)
{
    // No dragging of tabs.
    event->accept();
}

// The press has already chosen the tab, so nothing is left to do here.
void TabRowsBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

TabRowsWidget::TabRowsWidget(QWidget *parent)
    : QTabWidget(parent), m_rows(new TabRowsBar(this))
{
    // Must come before the first page is added, as QTabWidget requires.
    setTabBar(m_rows);
}

namespace {

// A screen reader's page tab: where the rows draw it, chosen by its action.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(TabRowsBar *bar, int index) : m_bar(bar), m_index(index) {}

    // This object can outlive its tab or the bar: the QPointer turns null with the bar, and the
    // index is checked against the present count. It is tied to the index, not the tab, so after a
    // removal it describes whichever tab has that number now.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    // A tab is no QObject of its own, so child() registers its interface by hand.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        // The "&" marks the shortcut letter: "&Pages" is read as "Pages".
        if (kind == QAccessible::Name)
            return m_bar->tabText(m_index).remove(u'&');
        if (kind == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = m_bar->rowTabRect(m_index);
        // Accessibility wants screen coordinates; the rows are in the bar's own.
        return {m_bar->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool chosen = m_bar->currentIndex() == m_index;
        state.invisible = !m_bar->isVisible();
        state.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        state.focusable = true;
        // The bar holds the keyboard focus as a whole, so its current tab is reported as the
        // focused one.
        state.focused = chosen && m_bar->hasFocus();
        state.selectable = true;
        state.selected = chosen;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (isValid() && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TabRowsBar> m_bar;
    int m_index;
};

// The list of page tabs. Qt's own one places them in the base class's one
// row, so a tab of a lower row would be read where it is not, or as off
// the screen.
class BarAccessible : public QAccessibleWidget {
public:
    explicit BarAccessible(TabRowsBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~BarAccessible() override
    {
        // No QObject stands behind these interfaces to end them with it, so the list that
        // registered them deletes them by id.
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // A registered id is not 0, so 0 means the tab has no interface yet. Keeping one for each
        // index lets indexOfChild() know it again by its address.
        if (const QAccessible::Id id = m_tabs.value(index))
            return QAccessible::accessibleInterface(id);
        auto *tab = new TabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface *tab) const override
    {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == tab)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Off the tabs rowTabAt() gives -1, for which child() returns null.
        return child(bar()->rowTabAt(bar()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    TabRowsBar *bar() const { return static_cast<TabRowsBar *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface *accessibleRows(const QString &className, QObject *object)
{
    // Qt asks with the object's class name, then with those of its base classes; null leaves the
    // others to their own factories.
    if (className == QLatin1String("TabRowsBar"))
        return new BarAccessible(static_cast<TabRowsBar *>(object));
    return nullptr;
}

} // namespace

void TabRowsBar::installAccessible()
{
    // Factories serve the whole application, so the static's initialiser installs this one at the
    // first bar and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleRows);
        return true;
    }();
    Q_UNUSED(installed);
}
