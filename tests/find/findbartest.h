#pragma once
// The find bar's tests drive it as a user does: its fields and boxes found
// by their object names, keys typed into them.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "find/findbar.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTextCursor>
#include <QtTest>

class FindBarTest : public testsupport::ProgramTest {
protected:
    EditorPane *pane() const { return w->RichEdit1; }
    FindBar *bar() const { return w->findChild<FindBar *>(); }
    template <class T = QWidget> T *inBar(const char *name) const
    {
        return bar()->findChild<T *>(QLatin1String(name));
    }
    QLineEdit *findText() const { return inBar<QLineEdit>("FindText"); }
    QLineEdit *replaceText() const { return inBar<QLineEdit>("ReplaceText"); }
    QString message() const { return w->panelText(0); }

    QPair<int, int> selection() const
    {
        const QTextCursor c = pane()->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    // Ctrl+F (or Ctrl+H) in the pane, the options set, then the field
    // emptied and typed in. Nothing runs the event loop after the keys, so
    // the search that typing starts after a pause has not run yet.
    void typeToFind(const QString &pattern, bool replaceRow = false, const QString &options = QString())
    {
        pane()->setFocus();
        QTest::keyClick(pane(), replaceRow ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findText()->hasFocus());
        setOptions(options);
        QTest::keyClick(findText(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(findText(), Qt::Key_Delete);
        testsupport::type(findText(), pattern);
    }
    void check(const char *name, bool on)
    {
        auto *box = inBar<QCheckBox>(name);
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(box->isChecked(), on);
    }
    void setOptions(const QString &options)
    {
        check("MatchCase", options.contains(u'c'));
        check("WholeWords", options.contains(u'w'));
        check("RegularExpression", options.contains(u'r'));
    }
};
