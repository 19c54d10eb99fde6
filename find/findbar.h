#pragma once
// The find bar under the pane: find and replace in the page, with the keys
// F3, Shift+F3, Ctrl+F and Ctrl+H that the window answers anywhere.
//
// Hidden until used; its controls are made the first time it is (start-up
// makes none of them). Messages for the user go out through message().

#include "find/documenttext.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace textsearch {
class Pattern;
struct Match;
struct Found;
} // namespace textsearch

class FindBar : public QWidget {
    Q_OBJECT
public:
    // Follows the pane's document when Open replaces it (see
    // editor/panedocument.h).
    FindBar(QPlainTextEdit *pane, QWidget *parent);

    // The commands with their keys, for the window to answer wherever its
    // focus is and to list in its menu (object names FindKey, ReplaceKey,
    // FindNextKey, FindPreviousKey).
    QList<QAction *> windowActions() const { return m_actions; }

    // The bar's field that has the window's focus, if one has: the Edit
    // commands act on it then.
    QLineEdit *focusedField() const;

    // A typing pause this long starts the search, so a key never waits
    // for one. The search runs on another thread (a 20 MB page takes
    // tens of milliseconds), and its match is selected when it comes,
    // unless anything has changed since: the field, an option, the page,
    // the caret, or a command has searched itself.
    static constexpr int kTypingPauseMs = 150;

    // Whether a search as you type is on its way.
    bool isSearching() const { return m_searching > 0; }

    // The messages it gives, at their longest (for the width of the panel
    // that shows them).
    static QStringList messages();

public Q_SLOTS:
    void showFind();
    void showReplace();
    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();
    // Hides the bar and gives the focus back to the pane.
    void dismiss();

Q_SIGNALS:
    void message(const QString &text);
    // A field's text or selection changed (what the Edit commands can do).
    void fieldStateChanged();
    // A find or a replacement has moved the pane's caret (and selection).
    void caretMoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureControls();
    void open(bool replaceRow);
    void fromKey(bool backward);
    textsearch::Pattern pattern() const;
    // The pattern for a command now (the typing pause cut short), or none
    // when it is empty or invalid (which is said).
    std::optional<textsearch::Pattern> patternToUse();
    bool usable(const textsearch::Pattern &pattern);
    void search(qsizetype from, bool backward);
    void searchAsTyped();
    void showFound(const textsearch::DocumentText &text, const textsearch::Found &found, bool backward);
    void select(int start, int end);

    QPlainTextEdit *m_pane;
    QList<QAction *> m_actions;
    QTimer m_typingPause;
    textsearch::TextCache m_text;   // cleared by every change of the page
    // Counts what makes a search on the thread out of date when it comes.
    quint64 m_changes = 0;
    int m_searching = 0;   // searches on the thread
    QLineEdit *m_findText = nullptr;
    QLineEdit *m_replaceText = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_regularExpression = nullptr;
    QList<QWidget *> m_replaceRow;
};
