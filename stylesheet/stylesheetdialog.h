#pragma once
// The style sheet dialog: six settings for each of five selectors, written
// as a small style sheet to a file the user names ("OK") or to the work file
// that the demonstration page shows ("Демонстрация").

#include "platform/shellopen.h"
#include "ui/lazyform.h"
#include "stylesheet/cssgen.h"

#include <array>
#include <memory>

class QComboBox;
class QFileDialog;
class QLineEdit;
class WriteFaults;

namespace Ui {
class StyleSheetDialog;
}

class StyleSheetDialog : public LazyForm {
    Q_OBJECT
public:
    // open: hands the demonstration page to the desktop.
    explicit StyleSheetDialog(shellopen::Opener open);
    ~StyleSheetDialog() override;

    QFileDialog *SaveDialog1 = nullptr;

    // Writes the style sheet of the current settings to the target path;
    // refuses with a message when no target has been set yet. A failed
    // write throws (tarm::Error) and leaves the previous file whole.
    void writeStyleSheet();

    const QString &targetPath() const { return m_targetPath; }
    // Faults, where a test passes them, are met by the dialog's writes (see
    // platform/writefaults.h).
    void setWriteFaults(WriteFaults *faults) { m_faults = faults; }

public Q_SLOTS:
    // "OK": asks for a name, writes the style sheet there, and hides.
    void saveStyleSheet();
    // "Демонстрация": writes the work file and shows the demonstration page.
    void showDemonstration();

protected:
    void buildControls() override;

private:
    // The controls of one tab, in the order of its block's values.
    struct TabControls {
        QComboBox *family;
        QComboBox *size;
        QComboBox *style;
        QComboBox *lineHeight;
        QLineEdit *colour;
        QComboBox *decoration;
    };

    bool runSaveDialog();
    cssgen::Block block(int tab);

    std::unique_ptr<Ui::StyleSheetDialog> ui;
    shellopen::Opener m_open;
    std::array<TabControls, cssgen::blockCount> m_tabs{};
    // Where writeStyleSheet writes: the name last confirmed in the save dialog or the
    // demonstration's work file, whichever came last; empty until then.
    QString m_targetPath;
    // The decoration each tab had when it was last generated with an item
    // picked; a tab never picked writes an empty value.
    std::array<QString, cssgen::blockCount> m_decorations;
    WriteFaults *m_faults = nullptr;
};
