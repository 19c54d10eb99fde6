/*
 * Drives finding and replacing in a pane from a bar whose controls are built on first use. Keys,
 * buttons and Enter search at once on the interface thread, while typing waits for a pause and
 * then searches in a background job. Both ways read the page through DocumentText and share one
 * cache of its text, dropped on every change of the document. A change counter keeps them apart:
 * edits, new options and explicit commands raise it, and a background result is shown only if the
 * count is still the one it started with.
 */
#include "find/findbar.h"

#include "editor/panedocument.h"
#include "find/documentsearch.h"

#include "editor/pagetext/pagetext.h"
#include "platform/backgroundjob.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

using textsearch::Found;
using textsearch::Match;
using textsearch::Pattern;

namespace {

// Each control's accessible name is its visible text, without the mark of
// its letter (Alt and the letter reach it; the letters differ from each
// other and from the menu bar's).
template <class Control> Control *named(Control *control, const char *objectName, const QString &text)
{
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(QString(text).remove(u'&'));
    return control;
}

QPushButton *button(QWidget *parent, const char *objectName, const QString &text)
{
    return named(new QPushButton(text, parent), objectName, text);
}

QCheckBox *checkBox(QWidget *parent, const char *objectName, const QString &text)
{
    return named(new QCheckBox(text, parent), objectName, text);
}

// Constants without a constructor: the main window reads them through
// messages() while the program's statics are still being made.
constexpr QStringView kNotFound = u"Не найдено";
constexpr QStringView kFromTheTop = u"Поиск продолжен с начала";
constexpr QStringView kFromTheEnd = u"Поиск продолжен с конца";
constexpr QStringView kReplaced = u"Заменено: %1";

} // namespace

QStringList FindBar::messages()
{
    // The count message is returned filled in, with a seven-digit number, since message() sends it
    // filled in and not with a bare %1.
    return {kNotFound.toString(), kFromTheTop.toString(), kFromTheEnd.toString(), kReplaced.toString().arg(9999999)};
}

// Only the actions, the document's hooks and the timer are made here. The controls wait for
// ensureControls(), so code that may run earlier has to test m_findText first.
FindBar::FindBar(QPlainTextEdit *pane, QWidget *parent)
    : QWidget(parent), m_pane(pane)
{
    setObjectName(QStringLiteral("FindBar"));
    setVisible(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    const struct {
        const char *name;
        const char *text;
        QKeySequence key;
        void (FindBar::*slot)();
    } keys[] = {{"FindNextKey", "Найти далее", QKeySequence(Qt::Key_F3), &FindBar::findNext},
                {"FindPreviousKey", "Найти ранее", QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::findPrevious},
                {"FindKey", "Найти...", QKeySequence(Qt::CTRL | Qt::Key_F), &FindBar::showFind},
                {"ReplaceKey", "Заменить...", QKeySequence(Qt::CTRL | Qt::Key_H), &FindBar::showReplace}};
    for (const auto &key : keys) {
        auto *action = new QAction(QString::fromUtf8(key.text), this);
        action->setObjectName(QLatin1String(key.name));
        action->setShortcut(key.key);
        connect(action, &QAction::triggered, this, key.slot);
        m_actions << action;
    }

    // Run for the first document and again for each one that takes its place: the cached text
    // belongs to one document, so a new one drops it and counts as a change, just as an edit does.
    const auto bind = [this](QTextDocument *document) {
        m_text.clear();
        ++m_changes;
        connect(document, &QTextDocument::contentsChange, this, [this] {
            m_text.clear();
            ++m_changes;
        });
    };
    bind(pane->document());
    panedocument::onReplaced(*pane, this, bind);
    // Each edit of the search text starts the single shot again, so one search follows the last
    // keystroke, not one per letter.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &FindBar::searchAsTyped);
}

void FindBar::ensureControls()
{
    // The first control made stands for them all: once it is there, the whole bar is built.
    if (m_findText)
        return;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(4);

    m_findText = named(new QLineEdit(this), "FindText", QStringLiteral("Найти"));
    m_replaceText = named(new QLineEdit(this), "ReplaceText", QStringLiteral("Заменить на"));
    auto *findLabel = new QLabel(QStringLiteral("&Найти"), this);
    auto *replaceLabel = new QLabel(QStringLiteral("&Заменить на"), this);
    // A label takes no focus itself; its letter moves the focus to its buddy.
    findLabel->setBuddy(m_findText);
    replaceLabel->setBuddy(m_replaceText);
    QPushButton *next = button(this, "FindNext", QStringLiteral("Да&лее"));
    QPushButton *previous = button(this, "FindPrevious", QStringLiteral("Н&азад"));
    QPushButton *one = button(this, "ReplaceOne", QStringLiteral("За&менить"));
    QPushButton *all = button(this, "ReplaceAll", QStringLiteral("Заменить вс&е"));
    auto *close = named(new QToolButton(this), "CloseFindBar", QStringLiteral("Закрыть"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Закрыть"));
    close->setAutoRaise(true);

    m_matchCase = checkBox(this, "MatchCase", QStringLiteral("&Учитывать регистр"));
    m_wholeWords = checkBox(this, "WholeWords", QStringLiteral("Слова &целиком"));
    m_regularExpression = checkBox(this, "RegularExpression", QStringLiteral("Ре&гулярное выражение"));
    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWords);
    options->addWidget(m_regularExpression);
    options->addStretch();

    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findText, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(previous, 0, 3);
    grid->addWidget(close, 0, 4);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replaceText, 1, 1);
    grid->addWidget(one, 1, 2);
    grid->addWidget(all, 1, 3);
    grid->addLayout(options, 2, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    // The whole second row of the grid, which open() shows or hides as one.
    m_replaceRow = {replaceLabel, m_replaceText, one, all};

    connect(next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(one, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(all, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QToolButton::clicked, this, &FindBar::dismiss);
    // textEdited, unlike textChanged, is not sent for setText(), so the selection that open() puts
    // in the field starts no search.
    connect(m_findText, &QLineEdit::textEdited, this, [this] {
        ++m_changes;
        m_typingPause.start();
    });
    // A search under way used the old options, so its result is to be dropped; the toggle itself
    // starts no new one.
    for (QCheckBox *box : {m_matchCase, m_wholeWords, m_regularExpression})
        connect(box, &QCheckBox::toggled, this, [this] { ++m_changes; });
    for (QLineEdit *field : {m_findText, m_replaceText}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &FindBar::fieldStateChanged);
        connect(field, &QLineEdit::selectionChanged, this, &FindBar::fieldStateChanged);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &FindBar::dismiss);
    // Escape closes the bar only while the focus is within it; elsewhere the key is left alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

// Null while the bar is hidden or the window's focus is on anything but the two fields. The cast
// holds because the widget has just been compared with both.
QLineEdit *FindBar::focusedField() const
{
    QWidget *focused = window()->focusWidget();
    if (!isVisible() || !focused || (focused != m_findText && focused != m_replaceText))
        return nullptr;
    return static_cast<QLineEdit *>(focused);
}

// Enter in the replacement field replaces, with or without Shift; in the search field it finds,
// backwards with Shift. Returning true keeps Enter from the field, while every other key goes on
// to it.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (watched == m_replaceText)
        replaceOne();
    else if (key->modifiers() & Qt::ShiftModifier)
        findPrevious();
    else
        findNext();
    return true;
}

void FindBar::open(bool replaceRow)
{
    ensureControls();
    for (QWidget *control : m_replaceRow)
        control->setVisible(replaceRow);
    // The selection becomes what to find when it lies within one line,
    // which its joins are no end of.
    const QTextCursor cursor = m_pane->textCursor();
    const QString selected = pagetext::textBetween(*m_pane->document(), cursor.selectionStart(), cursor.selectionEnd());
    // An empty selection or one of several lines leaves the last search text in place.
    if (!selected.isEmpty() && !selected.contains(u'\n'))
        m_findText->setText(selected);
    show();
    m_findText->setFocus(Qt::ShortcutFocusReason);
    m_findText->selectAll();
}

void FindBar::showFind()
{
    open(false);
}

void FindBar::showReplace()
{
    open(true);
}

void FindBar::dismiss()
{
    // A background search still running then drops its result, so the selection does not jump
    // after the bar has closed; stopping the timer keeps a waiting one from starting.
    ++m_changes;
    m_typingPause.stop();
    hide();
    m_pane->setFocus();
}

void FindBar::fromKey(bool backward)
{
    // With nothing to find, the key opens the bar to type it in.
    if (!m_findText || m_findText->text().isEmpty()) {
        // isVisibleTo() tells whether the row would show along with the bar, even while the bar
        // itself is hidden, so the bar comes back with or without the replacement row, as it was
        // last.
        open(m_findText && m_replaceText->isVisibleTo(this));
        return;
    }
    // Called for its checks and to call off a typed search; search() builds the pattern again
    // itself.
    if (!patternToUse())
        return;
    const QTextCursor cursor = m_pane->textCursor();
    // Starting beyond the selection passes over the match just found: with 10 to 14 selected, F3
    // looks from 14 on and Shift+F3 for the last match before 10.
    search(backward ? cursor.selectionStart() : cursor.selectionEnd(), backward);
}

void FindBar::findNext()
{
    fromKey(false);
}

void FindBar::findPrevious()
{
    fromKey(true);
}

Pattern FindBar::pattern() const
{
    // Before the controls exist the pattern is empty, which usable() turns down.
    if (!m_findText)
        return Pattern(QString(), {});
    return Pattern(m_findText->text(), {m_matchCase->isChecked(), m_wholeWords->isChecked(),
                                        m_regularExpression->isChecked()});
}

std::optional<Pattern> FindBar::patternToUse()
{
    ensureControls();
    // Done before the pattern is checked, so that even a command turned down calls off a typed
    // search, whose result could otherwise move the selection afterwards.
    ++m_changes;
    m_typingPause.stop();
    Pattern p = pattern();
    if (!usable(p))
        return std::nullopt;
    return p;
}

// An empty pattern is turned down silently, a faulty one with its error sent as the message.
bool FindBar::usable(const Pattern &pattern)
{
    if (pattern.isEmpty())
        return false;
    const QString error = pattern.error();
    if (!error.isEmpty())
        Q_EMIT message(error);
    return error.isEmpty();
}

// Takes a document position, searches in text offsets, and leaves it to showFound() to turn the
// match back into positions. The read also refills m_text, so the next F3 on an unchanged page
// need not look up the pieces again.
void FindBar::search(qsizetype from, bool backward)
{
    const textsearch::DocumentText text(*m_pane->document(), &m_text);
    showFound(text, textsearch::search(text.text(), pattern(), text.toText(from), backward), backward);
}

// As you type, from the start of what is selected: a longer word still
// finds the match of its first letters.
void FindBar::searchAsTyped()
{
    const Pattern asked = pattern();
    if (!usable(asked))
        return;
    const int from = m_pane->textCursor().selectionStart();
    // Here only the pieces are looked up; the copy of a page that needs
    // one, and the search, are on the thread.
    auto text = std::make_shared<textsearch::DocumentText>(*m_pane->document(), &m_text,
                                                           textsearch::DocumentText::Made::Later);
    // Compared when the result arrives. Jobs may overlap, as a new one does not wait for the last;
    // m_searching counts those not yet answered.
    const quint64 changes = m_changes;
    ++m_searching;
    // Both lambdas hold the text, so its buffer outlives an edit made while the job runs. The
    // offset is worked out here, before finish(): the joins it needs are known from the
    // constructor on. The pattern is a copy, so the thread reads no control.
    backgroundjob::run<Found>(
        this,
        [text, asked, offset = text->toText(from)] {
            text->finish();
            Found found = textsearch::search(text->text(), asked, offset, false);
            // The captures would read the text after it is let go.
            found.match.groups = {};
            return found;
        },
        [this, text, changes, from](const Found &found) {
            // Counted off before the test below, so a dropped result is counted off too.
            --m_searching;
            // One more letter typed during the job takes m_changes from, say, 7 to 8: the result
            // for 7 is dropped, and the timer brings a search for the longer word. A caret that
            // has moved is caught by its position, since moving it does not raise the count.
            if (changes != m_changes || !isVisible() || m_pane->textCursor().selectionStart() != from)
                return;
            // Only after the test above: the equal count shows that the document is unchanged, as
            // keepIn() requires.
            text->keepIn(m_text);
            showFound(*text, found, false);
        });
}

void FindBar::showFound(const textsearch::DocumentText &text, const Found &found, bool backward)
{
    if (!found.match.found()) {
        Q_EMIT message(kNotFound.toString());
        return;
    }
    select(text.startPosition(found.match.start), text.endPosition(found.match.end));
    // A match found without going round the end sends an empty message.
    Q_EMIT message(!found.wrapped ? QString() : (backward ? kFromTheEnd : kFromTheTop).toString());
}

// The anchor goes to the start and the caret to the end, after a backward search too, so callers
// read the selection's two ends and not the caret.
void FindBar::select(int start, int end)
{
    QTextCursor cursor(m_pane->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_pane->setTextCursor(cursor);
    m_pane->ensureCursorVisible();
    Q_EMIT caretMoved();
}

// Replaces the selection if it is a match, then selects the next one. With no match selected it
// only finds, so a first press shows what a second would replace.
void FindBar::replaceOne()
{
    const std::optional<Pattern> p = patternToUse();
    if (!p)
        return;
    QTextCursor cursor = m_pane->textCursor();
    if (cursor.hasSelection()) {
        // Only a selection that is a match is replaced: what the match
        // would be found as from its own start.
        QString replacement;
        bool isMatch = false;
        {
            // Let go before the edit (see DocumentText).
            const textsearch::DocumentText text(*m_pane->document(), &m_text);
            const qsizetype start = text.toText(cursor.selectionStart());
            const Match m = p->next(text.text(), start);
            // Both ends must agree: looking for "cat" with "cats" selected at 10 to 14 gives a
            // match of 10 to 13, and nothing is replaced.
            isMatch = m.start == start && m.end == text.toText(cursor.selectionEnd());
            // Made while the text is still held, since the match's captures read it.
            if (isMatch)
                replacement = p->replacement(m, m_replaceText->text());
        }
        if (isMatch) {
            pagetext::replace(*m_pane->document(), {{cursor.selectionStart(), cursor.selectionEnd(), replacement}},
                                &cursor);
            // The pane gets the cursor back before search() below, which goes on from the end of
            // the pane's selection.
            m_pane->setTextCursor(cursor);
            Q_EMIT caretMoved();
        }
    }
    search(m_pane->textCursor().selectionEnd(), false);
}

void FindBar::replaceAll()
{
    const std::optional<Pattern> p = patternToUse();
    if (!p)
        return;
    // Covers the whole page, whatever is selected. It reads the text without m_text, which the
    // edits clear through contentsChange.
    const int replaced = textsearch::replaceAll(*m_pane->document(), *p, m_replaceText->text());
    // Sent with a count of 0 when nothing matched, instead of the not-found message.
    Q_EMIT message(kReplaced.toString().arg(replaced));
    Q_EMIT caretMoved();
}
