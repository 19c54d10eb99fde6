// The charset declaration a page makes, found as browsers find it: outside
// comments (which end where the HTML tokenizer ends them) and outside other
// tags' attribute values, within the page's first 4096 characters.

#include "platform/charsetdeclaration.h"

#include <QtTest>

// Runs charsetdeclaration::find over small pages and checks which encoding name it reports, if
// any. pageDeclaration_data gives rows of a page and the name expected, and pageDeclaration runs
// once for each row. Where a hidden koi8-r declaration is followed by a visible utf-8 one, the
// answer shows both that the first was skipped and that the search went on at the right place. The
// rows share no state, so their order is free.
class TestCharsetDeclaration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageDeclaration_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");   // empty: none found
        const QString after = QStringLiteral("<meta charset=utf-8>");
        QTest::newRow("charset") << after << "utf-8";
        QTest::newRow("content type") << "<meta http-equiv=Content-Type content='text/html;charset = koi8-r'>"
                                      << "koi8-r";
        QTest::newRow("blanks and capitals") << "<META CHARSET = \" UTF-8 \">" << "UTF-8";
        QTest::newRow("slash before the attribute") << "<meta/charset=utf-8>" << "utf-8";
        // A content attribute counts only beside http-equiv: the row above with the same kind of
        // value and Content-Type gives koi8-r, this one nothing.
        QTest::newRow("content without http-equiv") << "<meta content='text/html; charset=koi8-r'>" << "";
        QTest::newRow("another element's name") << "<metadata charset=koi8-r>" << "";

        // Comments end where the tokenizer ends them.
        QTest::newRow("in a comment") << "<!-- <meta charset=koi8-r> -->" << "";
        QTest::newRow("after a comment") << "<!-- <meta charset=koi8-r> -->" + after << "utf-8";
        QTest::newRow("after <!-->") << "<!-->" + after << "utf-8";
        QTest::newRow("after <!--->") << "<!--->" + after << "utf-8";
        QTest::newRow("after <!---->") << "<!---->" + after << "utf-8";
        QTest::newRow("after --!>") << "<!-- x --!>" + after << "utf-8";
        QTest::newRow("after ---->") << "<!-- x ---->" + after << "utf-8";
        // The exclamation mark and bracket close a comment only after two dashes of its own, as in
        // the row for --!>. The opening dashes do not serve, so the declaration stays inside until
        // the --> added behind it.
        QTest::newRow("<!--!> opens only") << "<!--!>" + after + "-->" << "";
        QTest::newRow("<!---!> opens only") << "<!---!>" + after + "-->" << "";
        QTest::newRow("-- > is no end") << "<!-- a -- > " + after + " -->" << "";
        QTest::newRow("-!> is no end") << "<!-- a -!> " + after + " -->" << "";
        QTest::newRow("dashes inside") << "<!-- a -- b --->" + after << "utf-8";
        QTest::newRow("never closed") << "<!-- " + after << "";

        // Other tags and comments of sorts hide what they hold.
        QTest::newRow("in an attribute value") << "<div title=\"<meta charset=koi8-r>\">" + after << "utf-8";
        QTest::newRow("in a single-quoted value") << "<p class='<meta charset=koi8-r>'>" + after << "utf-8";
        QTest::newRow("bogus comment to its first >") << "<!x <meta charset=koi8-r>>" + after << "utf-8";
        QTest::newRow("processing instruction") << "<?xml version=\"1.0\" encoding=\"koi8-r\"?>" + after << "utf-8";
        QTest::newRow("end tag") << "</meta charset=koi8-r>" + after << "utf-8";
        QTest::newRow("doctype") << "<!DOCTYPE html>" + after << "utf-8";

        // Only the first 4096 characters count.
        QTest::newRow("past the reach") << QString(4096, u' ') + after << "";
        // The tag opens at index 4095, the last one within reach, and is still found although the
        // rest of it lies beyond: where the tag starts is what counts.
        QTest::newRow("just within") << QString(4095, u' ') + after << "utf-8";
        QTest::newRow("a comment past the reach")
            << "<!--" + QString(4096, u' ') + "-->" + after << "";
    }
    void pageDeclaration()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        const charsetdeclaration::Declaration d = charsetdeclaration::find(page, false);
        QCOMPARE(d.name, name);
        QCOMPARE(d.found(), !name.isEmpty());
        // Start and length mark the name as the page spells it, without quotes or blanks around
        // it: in the "blanks and capitals" row they are 18 and 5.
        if (d.found())
            QCOMPARE(page.mid(d.start, d.length), name);
    }
};

QTEST_GUILESS_MAIN(TestCharsetDeclaration)
#include "tst_charsetdeclaration.moc"
