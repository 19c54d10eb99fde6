#pragma once
// Lays its widgets out in rows, left to right, the way a toolbar of several
// rows does: a row ends when the next widget would not fit, or after a
// widget whose "rowBreak" property is true. Hidden widgets take no room, so
// the others close up; the height is that of the rows in use.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // The number of rows the visible widgets take at the given width.
    int rowCount(int width) const;

private:
    int arrange(const QRect &rect, bool apply, int *rows = nullptr) const;
    QList<QLayoutItem *> m_items;
};
