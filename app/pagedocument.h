#pragma once
// The page's file: which file the pane's text came from, the format it is
// written in, that file as Open or Save last saw it, and whether the next
// Save must ask for a name. Open, Save and Save As of the page go through
// it; the main window asks the user for names and shows what it holds.

#include "app/knownfile.h"
#include "editor/pageloader.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"
#include "recovery/journal.h"

#include <QString>

class IniFile;
class QPlainTextEdit;
class QWidget;
class WriteFaults;

class PageDocument {
public:
    // options: the file that keeps the last name and the flag that lets
    // the next Save write without asking ("last" and "num" of [main]).
    PageDocument(QPlainTextEdit &pane, IniFile &options);

    const QString &fileName() const { return m_fileName; }
    const textcodec::Format &format() const { return m_detected.format; }
    // The format and what the file's bytes said at Open (the status bar
    // shows it), as the last Save As changed it.
    const textcodec::Detected &detected() const { return m_detected; }

    // Whether Save writes without a dialog: the options' flag says saved,
    // the page has a name and nothing since has put that in doubt.
    bool mayWriteWithoutName() const;

    // The page is a fresh one, nobody's file.
    void makeNew();
    // The loaded page goes into the pane, as path's text, which was as
    // identity says when it was chosen.
    void open(const QString &path, const std::optional<fileidentity::Identity> &identity,
              PageLoader::Loaded &&page);
    // Writes the page to its own file; false when the user would not have
    // a file another program changed overwritten.
    bool save(QWidget *owner);
    // Writes the page to path in the encoding and with the line ends: first
    // the question about characters the encoding cannot hold and the
    // declaration made to name it, when the encoding is another than the
    // page's. False when the user said no.
    bool saveAs(const QString &path, textcodec::Encoding encoding, textcodec::LineEnd lineEnd, QWidget *owner);

    // Faults, where a test passes them, are met by the page's writes (see
    // platform/writefaults.h).
    void setWriteFaults(WriteFaults *faults) { m_faults = faults; }
    // How big the parts are that a save encodes side by side (tests split
    // small pages into many).
    void setSplit(parallel::Split split) { m_split = split; }

    // What the journal keeps of the page, and the page restored from one.
    Journal::Page journalPage() const;
    void restore(const Journal::Page &page);

private:
    bool write(const QString &path, QWidget *owner);
    void rememberName();

    QPlainTextEdit &m_pane;
    IniFile &m_options;
    QString m_fileName;
    textcodec::Detected m_detected;
    KnownFile m_knownFile;
    bool m_askForName = false;
    WriteFaults *m_faults = nullptr;
    parallel::Split m_split;
};
