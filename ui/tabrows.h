#pragma once
// A tab bar whose tabs wrap into rows when they do not fit in one: they
// fill the rows from the left, as many to a row as fit the bar's width,
// and the rows keep their order whichever tab is chosen. Keys, Ctrl+Tab
// and the screen reader's page tabs work as on Qt's own bar, which it is.
//
// A QTabWidget takes it through TabRowsWidget, the class a form names for
// its page control.

#include <QTabBar>
#include <QTabWidget>

class TabRowsBar : public QTabBar {
    Q_OBJECT
public:
    explicit TabRowsBar(QWidget *parent = nullptr);

    // Where the tab is drawn and takes clicks (Qt's own tabRect() keeps
    // the one row the base class lays out, which is not shown).
    QRect rowTabRect(int index) const;
    int rowCount() const;
    // The tab under the point, or -1.
    int rowTabAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabLayoutChange() override;

private:
    // The tabs' places at a width, row after row.
    QList<QRect> layOut(int width) const;
    int layoutWidth() const;
    // The screen reader's view of the rows, once for the program.
    static void installAccessible();

    int m_hovered = -1;
};

class TabRowsWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabRowsWidget(QWidget *parent = nullptr);
    TabRowsBar *rows() const { return m_rows; }

private:
    TabRowsBar *m_rows;
};
