#include "app/pagedocument.h"

#include "editor/conversion.h"
#include "editor/pagefile.h"
#include "platform/filekind.h"
#include "platform/inifile.h"
#include "platform/recentfiles.h"

#include <QPlainTextEdit>

namespace {

const QString kMain = QStringLiteral("main");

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
    m_format = {};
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
    m_format = page.detected.format;
    m_knownFile.remember(path, identity);
    m_pane.document()->setModified(false);
    rememberName();
    recentfiles::add(path);
}

bool PageDocument::save(QWidget *owner)
{
    return write(m_fileName, owner);
}

bool PageDocument::saveAs(const QString &path, textcodec::Encoding encoding, QWidget *owner)
{
    if (encoding != m_format.encoding) {
        if (!conversion::confirm(owner, *m_pane.document(), encoding))
            return false;
        conversion::declare(m_pane, encoding, filekind::of(path) == filekind::Kind::StyleSheet);
        m_format = textcodec::formatOf(encoding);
    }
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
    m_knownFile.remember(path, pagefile::write(path, *m_pane.document(), m_format));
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

// The journal keeps the page's encoding by the name the status bar shows.
Journal::Page PageDocument::journalPage() const
{
    return {m_fileName, m_knownFile.identityOf(m_fileName), textcodec::displayName(m_format.encoding)};
}

void PageDocument::restore(const Journal::Page &page)
{
    // The file may have changed since: the next Save asks for the name,
    // starting at this one, in the encoding the page had.
    m_fileName = page.fileName;
    m_format = {};
    m_detected = {};
    for (const auto kind : {textcodec::Encoding::Utf8, textcodec::Encoding::Utf16Le, textcodec::Encoding::Utf16Be})
        if (page.encoding == textcodec::displayName(kind))
            m_format = textcodec::formatOf(kind);
    m_askForName = true;
}
