/*
 * Reports on a page's encoding and adapts the page to a new one. The question before a save rests
 * on a count taken over the document's blocks, and asking changes nothing in the text. Renaming
 * the declaration is a separate call that edits the document through a cursor, after translating
 * offsets in the page's text into document positions.
 */
#include "editor/conversion.h"

#include "editor/pagetext/pagetext.h"

#include "platform/charsetdeclaration.h"
#include "ui/modal.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace conversion {

// A given reason wins over the declaration. The declared name is not compared with the format
// here, so any non-empty one yields the mismatch message.
QString describe(const textcodec::Detected &detected)
{
    if (!detected.reason.isEmpty())
        return detected.reason;
    if (detected.declared.isEmpty())
        return QString();
    return QStringLiteral("Объявлена кодировка %1, файл в кодировке %2")
        .arg(detected.declared, textcodec::displayName(detected.format.encoding));
}

qsizetype unwritable(const QTextDocument &document, textcodec::Encoding encoding)
{
    qsizetype count = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        count += textcodec::unwritable(block.text(), encoding);
    return count;
}

bool confirm(QWidget *owner, const QTextDocument &document, textcodec::Encoding to)
{
    const qsizetype count = unwritable(document, to);
    if (count == 0)
        return true;
    return modal::confirm(owner, "ConversionQuestion", false,
                          QStringLiteral("%1 символов нельзя записать в %2; они будут записаны как ссылки. "
                                         "Сохранить?")
                              .arg(count)
                              .arg(textcodec::displayName(to)),
                          QStringLiteral("Сохранить"), modal::Default::Answer);
}

void declare(QPlainTextEdit &pane, textcodec::Encoding to, bool styleSheet)
{
    QTextDocument *document = pane.document();
    // The page's own text, a join (see pagetext.h) no character of it, as
    // the file's first characters are.
    const PageText joins(*document);
    // The search limit counts characters of the page's text, while the document also spends a
    // position on each join.
    const int reach = int(joins.toDocument(charsetdeclaration::kPageReach, PageText::Side::Before));
    // Leaving out the last block's separator makes an empty document, with a character count of 1,
    // give the range 0 to 0.
    const QString text = pagetext::textBetween(*document, 0, std::min(reach, document->characterCount() - 1));
    const charsetdeclaration::Declaration declaration = charsetdeclaration::find(text, styleSheet);
    // Comparing encodings leaves an alias of the target alone; comparing names, without regard to
    // case or outer blanks, also covers a name that does not map back to it.
    if (!declaration.found() || textcodec::fromName(declaration.name) == to
        || declaration.name.trimmed().compare(textcodec::declaredName(to), Qt::CaseInsensitive) == 0)
        return;
    QTextCursor name(document);
    // With one join ahead of it, offset 100 in the text is position 101 in the document.
    name.setPosition(int(joins.toDocument(declaration.start, PageText::Side::Before)));
    name.setPosition(int(joins.toDocument(declaration.start + declaration.length, PageText::Side::Before)),
                     QTextCursor::KeepAnchor);
    name.insertText(textcodec::declaredName(to));
}

} // namespace conversion
