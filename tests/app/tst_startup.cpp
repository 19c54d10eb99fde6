#include "actions/Unit5.h"
#include "app/LOGOMAIN.h"
#include "app/Unit6.h"
#include "app/richeditpane.h"
#include "metadata/dop.h"
#include "snippets/Unit3.h"
#include "stylesheet/Unit4.h"
#include "support/testsupport.h"

#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheNewPage()
    {
        testsupport::DataDir dir;
        testsupport::Forms forms;
        QVERIFY(htmledit->RichEdit1->toPlainText().startsWith(QStringLiteral("<html>\n<head>")));
    }

    // Start-up creates the five other windows, each with its name, caption
    // and size, but leaves their controls to be made when first needed:
    // making them all costs as much again as the main window.
    void otherWindowsWaitForTheirControls()
    {
        testsupport::DataDir dir;
        testsupport::Forms forms;
        htmledit->show();
        QVERIFY(QTest::qWaitForWindowExposed(htmledit));
        const std::pair<LazyForm *, const char *> windows[] = {
            {hiddenform, "hiddenform"}, {Form2, "Form2"}, {Form4, "Form4"}, {Form5, "Form5"}, {Form6, "Form6"}};
        for (const auto &[window, name] : windows) {
            QCOMPARE(window->objectName(), QLatin1String(name));
            QVERIFY(!window->windowTitle().isEmpty());
            QVERIFY(!window->size().isEmpty());
            QVERIFY2(!window->controlsBuilt(), name);
            QVERIFY2(window->findChildren<QWidget *>().isEmpty(), name);
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
