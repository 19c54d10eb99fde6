#include "app/pagedocument.h"

#include "editor/conversion.h"
#include "editor/pagefile.h"
#include "platform/filekind.h"
#include "platform/inifile.h"
#include "platform/recentfiles.h"

#include <QPlainTextEdit>

namespace {

const QString kMain = QStringLiteral("main");
const QString kApart = QStringLiteral(" · ");

} // namespace

PageDocument::PageDocument(QPlainTextEdit &pane, IniFile &options) : m_pane(pane), m_options(options) {}

bool PageDocument::mayWriteWithoutName() const
{
    return !m_fileName.isEmpty() && !m_askForName
        && m_options.readInteger(kMain, QStringLiteral("num"), 0) == 1;
}

void PageDocument::makeNew()
{
    m_fileName.clear();
    m_detected = {};
}

void PageDocument::open(const QString &path, const std::optional<fileidentity::Identity> &identity,
                        PageLoader::Loaded &&page)
{
    // The colouring takes the page's kind from the name as the document
    // comes in.
    m_fileName = path;
    panedocument::replace(m_pane, std::move(page.document));
    m_detected = page.detected;
    m_knownFile.remember(path, identity);
    m_pane.document()->setModified(false);
    rememberName();
    recentfiles::add(path);
}

bool PageDocument::save(QWidget *owner)
{
    return write(m_fileName, owner);
}

bool PageDocument::saveAs(const QString &path, textcodec::Encoding encoding, textcodec::LineEnd lineEnd,
                          QWidget *owner)
{
    if (encoding != m_detected.format.encoding) {
        if (!conversion::confirm(owner, *m_pane.document(), encoding))
            return false;
        conversion::declare(m_pane, encoding, filekind::of(path) == filekind::Kind::StyleSheet);
        // What Open found is no longer what the file is; the last line
        // stays as it was.
        const bool finalLineEnd = m_detected.format.finalLineEnd;
        m_detected = {};
        m_detected.format = textcodec::formatOf(encoding);
        m_detected.format.finalLineEnd = finalLineEnd;
    }
    m_detected.format.lineEnd = lineEnd;
    m_fileName = path;
    if (!write(path, owner))
        return false;
    rememberName();
    return true;
}

// Asks first where another program has changed the file.
bool PageDocument::write(const QString &path, QWidget *owner)
{
    if (!m_knownFile.mayOverwrite(path, owner))
        return false;
    m_knownFile.remember(path, pagefile::write(path, *m_pane.document(), m_detected.format, {}, m_faults, m_split));
    m_pane.document()->setModified(false);
    recentfiles::add(path);
    return true;
}

void PageDocument::rememberName()
{
    IniFile::Session options(m_options);
    options.writeString(kMain, QStringLiteral("last"), m_fileName);
    options.writeInteger(kMain, QStringLiteral("num"), 1);
    m_askForName = false;
}

// The journal keeps the page's format by the names the status bar shows:
// "UTF-8 · LF", and " · " after them when the last line has no line end
// (a journal of an older run has the encoding alone).
Journal::Page PageDocument::journalPage() const
{
    const textcodec::Format &format = m_detected.format;
    QString text = textcodec::displayName(format.encoding) + kApart + textcodec::lineEndName(format.lineEnd);
    if (!format.finalLineEnd)
        text += kApart;
    return {m_fileName, m_knownFile.identityOf(m_fileName), text};
}

void PageDocument::restore(const Journal::Page &page)
{
    // In the format the page had. Its file, where the journal recorded it,
    // is written by the next Save as it would have been before the run
    // ended, and asked about if another program has changed it since (see
    // KnownFile); a page that was nobody's file, or whose file is gone or
    // was not recorded, asks for a name, starting at this one.
    m_fileName = page.fileName;
    m_detected = {};
    textcodec::Format &format = m_detected.format;
    const QStringList parts = page.encoding.split(kApart);
    if (const auto encoding = textcodec::fromDisplayName(parts.value(0)))
        format = textcodec::formatOf(*encoding);
    for (const auto lineEnd : {textcodec::LineEnd::Lf, textcodec::LineEnd::Cr})
        if (parts.value(1) == textcodec::lineEndName(lineEnd))
            format.lineEnd = lineEnd;
    format.finalLineEnd = parts.size() < 3;
    m_knownFile.remember(page.fileName, page.identity);
    if (!page.fileName.isEmpty() && page.identity && fileidentity::of(page.fileName))
        rememberName();
    else
        m_askForName = true;
}
