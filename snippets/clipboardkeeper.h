#pragma once
// Keeps the user's clipboard aside while a snippet travels through it, and
// puts it back whole: every format the owner offered, as bytes of our own.

#include <QString>

#include <memory>

class QMimeData;

class ClipboardKeeper {
public:
    ClipboardKeeper();
    ~ClipboardKeeper();

    // Copies what the clipboard offers now, replacing any earlier copy.
    // An owner that stops answering costs one time-out: the formats not
    // fetched by then are given up.
    void save();

    // Hands the copy back to the clipboard (an empty clipboard is emptied
    // again) and forgets it. Without a copy it leaves the clipboard alone.
    void restore();

    // The copy's plain text; false when the clipboard offered none.
    bool savedText(QString *text) const;

private:
    bool m_holding = false;
    std::unique_ptr<QMimeData> m_copy;
};
