// The page controls of the metadata and style sheet dialogs at their design
// size: every caption whole in rows of tabs, the rows kept in order whichever
// tab is chosen, and the pages reached by a click, by Ctrl+Tab and
// Ctrl+Shift+Tab, and by a screen reader as page tabs.

#include "app/mainwindow.h"
#include "metadata/metadatadialog.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"
#include "ui/tabrows.h"

#include <QAccessible>
#include <QtTest>

using namespace testsupport;

class TestTabRows : public ProgramTest {
    Q_OBJECT

    TabRowsWidget *pagesOf(const QString &dialog)
    {
        LazyForm *form = dialog == u"metadata" ? static_cast<LazyForm *>(w->metadataDialog())
                                                : static_cast<LazyForm *>(w->styleSheetDialog());
        auto *pages = dialogControl<TabRowsWidget>(form, "PageControl1");
        if (dialog == u"metadata")
            w->showMetadataDialog();
        else
            w->showStyleSheetDialog();
        return pages;
    }

private Q_SLOTS:
    void everyCaptionWhole_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("rows");
        QTest::newRow("metadata") << QStringLiteral("metadata") << 2;
        QTest::newRow("style sheet") << QStringLiteral("style sheet") << 2;
    }
    void everyCaptionWhole()
    {
        QFETCH(QString, dialog);
        QFETCH(int, rows);
        TabRowsWidget *pages = pagesOf(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(pages->window()));
        TabRowsBar *bar = pages->rows();
        QCOMPARE(bar->rowCount(), rows);
        QVERIFY(bar->isVisible());
        const QRect shown = bar->rect();
        QList<QRect> places;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect place = bar->rowTabRect(i);
            QVERIFY2(shown.contains(place), qPrintable(bar->tabText(i)));
            QVERIFY2(place.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)), qPrintable(bar->tabText(i)));
            for (const QRect &other : places)
                QVERIFY(!other.intersects(place));
            places << place;
        }
        // The rows lie above the page, which keeps its controls whole.
        QWidget *page = pages->currentWidget();
        QVERIFY(bar->geometry().bottom() < page->mapTo(pages, QPoint(0, 0)).y());
        for (QWidget *control : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page->rect().contains(control->geometry()), qPrintable(control->objectName()));

        // A click on the last tab chooses it; the rows stay as they were.
        QTest::mouseClick(bar, Qt::LeftButton, {}, places.last().center());
        QCOMPARE(pages->currentIndex(), bar->count() - 1);
        for (int i = 0; i < bar->count(); ++i)
            QCOMPARE(bar->rowTabRect(i), places[i]);
        QCOMPARE(bar->rowTabAt(places.first().center()), 0);
    }

    void keysGoFromPageToPage()
    {
        TabRowsWidget *pages = pagesOf(QStringLiteral("metadata"));
        QVERIFY(QTest::qWaitForWindowActive(pages->window()));
        pages->setCurrentIndex(0);
        QWidget *inPage = pages->currentWidget()->findChildren<QWidget *>().value(0);
        QVERIFY(inPage);
        QTest::keyClick(inPage, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pages, Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages->currentIndex(), 0);
        // On the row itself, the arrows, across the end of a row.
        pages->rows()->setFocus();
        QTest::keyClick(pages->rows(), Qt::Key_Left);
        QCOMPARE(pages->currentIndex(), 0);
        for (int i = 1; i < pages->count(); ++i) {
            QTest::keyClick(pages->rows(), Qt::Key_Right);
            QCOMPARE(pages->currentIndex(), i);
        }
    }

    // A screen reader meets a list of page tabs, each named by its caption,
    // where it is drawn, shown, and chosen by its action.
    void screenReaderPageTabs()
    {
        TabRowsWidget *pages = pagesOf(QStringLiteral("style sheet"));
        QVERIFY(QTest::qWaitForWindowExposed(pages->window()));
        TabRowsBar *bar = pages->rows();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), bar->count());
        for (int i = 0; i < bar->count(); ++i) {
            QAccessibleInterface *tab = list->child(i);
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), QString(bar->tabText(i)).remove(u'&'));
            QCOMPARE(tab->rect(), QRect(bar->mapToGlobal(bar->rowTabRect(i).topLeft()), bar->rowTabRect(i).size()));
            QVERIFY2(!tab->state().invisible && !tab->state().offscreen, qPrintable(bar->tabText(i)));
            QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        }
        QAccessibleInterface *last = list->child(bar->count() - 1);
        QVERIFY(last->actionInterface());
        last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentIndex(), bar->count() - 1);
        QVERIFY(last->state().selected);
    }
};

QTEST_MAIN(TestTabRows)
#include "tst_tabrows.moc"
