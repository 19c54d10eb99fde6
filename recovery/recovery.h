#pragma once
// Never losing typed text: this instance's journal (see journal.h), and the
// bars above the pane that offer back what runs which ended without closing
// left in their journals. A bar never waits for its answer: the window
// stays usable, and a journal left unanswered is offered again at the next
// start.

#include "recovery/journal.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;

class Recovery : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<Journal::Page()> page;
        // Whether the page on show may be replaced (asks about its unsaved
        // changes).
        std::function<bool()> mayReplacePage;
        // The pane holds a journal's text now; what the journal kept of
        // the page: its file name (empty for a page that was nobody's
        // file), that file's identity then, and its encoding.
        std::function<void(const Journal::Page &page)> restored;
    };

    // The bars' place: above the pane, in the window's layout.
    // Also shows, each in a bar, what the state folder's checks say (see
    // platform/statefiles.h).
    Recovery(QPlainTextEdit *pane, Hooks hooks, QWidget *parent = nullptr);
    ~Recovery() override;

    Journal *journal() const { return m_journal; }

    // Looks for journals nobody holds, takes their locks at once (so that
    // two instances never both offer one) and shows one bar for each,
    // newest first. A journal that cannot be read is moved to
    // recovery/damaged/ and reported in a bar of its own.
    void offerAbandoned();

Q_SIGNALS:
    // A journal's text is in the pane, the caret where the journal kept it.
    void pageRestored();

private:
    struct Offer;
    QWidget *addBar(const QString &name, const QString &text);
    QWidget *addDamagedBar(const QString &path);
    QWidget *addNoticeBar(const QString &text);
    void restore(Offer &offer, QWidget *bar);
    void closeBar(QWidget *bar);

    QPlainTextEdit *m_pane;
    Hooks m_hooks;
    Journal *m_journal;
};
