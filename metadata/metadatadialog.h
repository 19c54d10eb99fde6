#pragma once
// The metadata dialog: the texts and switches that the New command puts
// into the head of every new page, kept in _mds.conf.

#include "ui/lazyform.h"
#include "platform/inifile.h"

#include <array>
#include <memory>

namespace Ui {
class MetadataDialog;
}

class MetadataDialog : public LazyForm {
    Q_OBJECT
public:
    // dataDir: whose _mds.conf the dialog shows and writes, for its whole life.
    explicit MetadataDialog(const QString &dataDir);
    ~MetadataDialog() override;

    // Faults, where a test passes them, are met by the dialog's writes (see
    // platform/writefaults.h).
    void setWriteFaults(WriteFaults *faults) { m_settings.setWriteFaults(faults); }

public Q_SLOTS:
    // "OK": the texts and switches go to the file and the dialog hides.
    void writeSettings();

protected:
    void buildControls() override;

private:
    // The file's values as read at creation, in the controls' order.
    struct Read {
        std::array<QString, 4> memos;   // Description, KeyWords, Author, Other
        std::array<QString, 4> edits;   // name, ini, email, none
        std::array<bool, 5> checks{};   // check1 to check5
        QString css;
    };

    void readSettings(const QString &dataDir);
    void fitToFont();
    void showRead();

    std::unique_ptr<Ui::MetadataDialog> ui;
    // The settings file of the data directory at creation, for the dialog's
    // whole life, even when New later reads another directory's file.
    IniFile m_settings{QString()};
    Read m_read;
};
