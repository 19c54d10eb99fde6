#include "app/LOGOMAIN.h"
#include "app/richeditpane.h"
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
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
