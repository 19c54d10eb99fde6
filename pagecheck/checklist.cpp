/*
 * Runs a page check from the pane's text to a list of clickable messages. check() drops the old
 * run and has encodeText() take the text and encode it on a thread; the result goes to startRun(),
 * whose CheckRun reports back through showArrived() and showOutcome(). At most one text is being
 * encoded at a time, and m_wanted, m_stale and the two edit counters decide what becomes of it
 * when it returns. In the list the message rows come first, m_shown of them, and plain remarks
 * follow; stepping and jumping rely on that order.
 */
#include "pagecheck/checklist.h"

#include "editor/pagefile.h"
#include "editor/pagesnapshot.h"
#include "pagecheck/checkplace.h"
#include "pagecheck/checkrun.h"
#include "pagecheck/messagetexts.h"
#include "platform/backgroundjob.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list item's place in the page: line and column, as Tidy counts them.
constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

// UTF-8 holds every character, so the text goes as it is; the file's own
// encoding does not matter to the check.
const textcodec::Format kChecked{textcodec::Encoding::Utf8, false};
const QString kCheckedName = QStringLiteral("page.html");

// What the thread hands back: the bytes, when the text alone could tell
// them, and the text, whose memory the next check takes.
struct Encoded {
    std::optional<QByteArray> bytes;
    QString text;
};

} // namespace

CheckList::CheckList(QPlainTextEdit *pane, const QString &helper, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_helper(helper)
{
    setObjectName(QStringLiteral("CheckList"));
    setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto *top = new QHBoxLayout;
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("CheckCaption"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseCheckList"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Закрыть"));
    close->setAccessibleName(QStringLiteral("Закрыть"));
    close->setAutoRaise(true);
    top->addWidget(m_caption, 1);
    top->addWidget(close);
    layout->addLayout(top);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckMessages"));
    m_list->setAccessibleName(QStringLiteral("Проверка страницы"));
    // Spares the view from measuring every row, which counts with a thousand messages.
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    // About eight lines; the pane keeps the rest.
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 4);
    setMaximumHeight(m_list->fontMetrics().height() * 10 + m_caption->sizeHint().height() + 12);

    connect(close, &QToolButton::clicked, this, &CheckList::dismiss);
    // The pane's own signal: Open gives the pane another document.
    connect(m_pane, &QPlainTextEdit::textChanged, this, [this] { ++m_edits; });
    connect(m_list, &QListWidget::itemActivated, this, &CheckList::goTo);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &CheckList::dismiss);
    // Escape acts only while the focus is in this widget or a child of it, so elsewhere in the
    // window the key keeps its own meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);

    // The actions are only created here; they answer in the whole window once it has taken them
    // from windowActions().
    const struct {
        const char *name;
        QKeySequence key;
        void (CheckList::*slot)();
    } keys[] = {{"NextCheckMessage", QKeySequence(Qt::Key_F4), &CheckList::next},
                {"PreviousCheckMessage", QKeySequence(Qt::SHIFT | Qt::Key_F4), &CheckList::previous}};
    for (const auto &key : keys) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(key.name));
        action->setShortcut(key.key);
        connect(action, &QAction::triggered, this, key.slot);
        m_actions << action;
    }
}

CheckList::~CheckList() = default;

QStringList CheckList::lines() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

// m_wanted covers the time before a run exists, while the text is being encoded; from startRun()
// on, the run's outcome tells.
bool CheckList::isRunning() const
{
    return m_wanted || (m_run && m_run->outcome() == CheckRun::Outcome::Running);
}

// Destroying the run kills its process, so no late message can reach the cleared list. A text on
// the thread can't be called back: it serves this check too if the pane is unchanged since it was
// taken, else it is marked stale. Taken at edit 5 and asked again at edit 5, it is used; asked
// again at edit 6, it is replaced when it returns.
void CheckList::check()
{
    m_run.reset();
    m_list->clear();
    m_shown = 0;
    m_caption->setText(QStringLiteral("Проверка страницы..."));
    show();
    m_wanted = true;
    if (!m_encoding)
        encodeText();
    else if (m_edits != m_editsTaken)
        m_stale = true;
}

void CheckList::encodeText()
{
    QString text = pagesnapshot::take(*m_pane->document(), kChecked, std::move(m_spare));
    // Noted right after the text is taken, before another edit can be counted, so the two counters
    // are equal exactly while that text is current.
    m_editsTaken = m_edits;
    m_encoding = true;
    backgroundjob::run<Encoded>(
        this, [text] { return Encoded{pagesnapshot::bytes(kCheckedName, text, kChecked), text}; },
        [this](Encoded encoded) {
            // Cleared before any of the returns below: otherwise check() would wait for a thread
            // that has already finished. The memory is likewise taken back even when the check was
            // cancelled.
            m_encoding = false;
            m_spare = std::move(encoded.text);
            // Cancelled meanwhile.
            if (!m_wanted)
                return;
            // Asked for again and edited since: the text as it is now.
            if (m_stale) {
                m_stale = false;
                encodeText();
                return;
            }
            // A lone surrogate in the markup: the document tells how Save
            // writes it.
            startRun(encoded.bytes ? std::move(*encoded.bytes)
                                   : pagefile::bytes(kCheckedName, *m_pane->document(), kChecked));
        });
}

void CheckList::startRun(QByteArray page)
{
    // From here the run answers for isRunning(), and a later check() or dismiss() cancels by
    // destroying it.
    m_wanted = false;
    m_run = std::make_unique<CheckRun>(m_helper, std::move(page));
    connect(m_run.get(), &CheckRun::arrived, this, &CheckList::showArrived);
    connect(m_run.get(), &CheckRun::finished, this, &CheckList::showOutcome);
}

// Adds the messages from m_shown on, so it can be called at any time and adds nothing twice: with
// 3 listed and 5 in the run, it adds the fourth and fifth.
void CheckList::showArrived()
{
    const QList<CheckMessage> &messages = m_run->messages();
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    for (; m_shown < messages.size(); ++m_shown) {
        const CheckMessage &m = messages[m_shown];
        const QString text = messagetexts::text(m.key, m.arguments, m.english);
        auto *item = new QListWidgetItem(m.error ? error : warning,
                                         messagetexts::line(m.line, m.column, text), m_list);
        item->setData(kLineRole, m.line);
        item->setData(kColumnRole, m.column);
        // Errors in red as well, for whoever tells the pictures apart badly.
        if (m.error)
            item->setForeground(QColor(0xB0, 0x00, 0x00));
        item->setToolTip(m.error ? QStringLiteral("Ошибка") : QStringLiteral("Предупреждение"));
    }
    // Makes the first row current without selecting it. The keyboard then has a place to start,
    // and step() can tell that no message has been visited yet.
    if (m_list->currentRow() < 0 && m_list->count() > 0)
        m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Lists what is left before any plain line, as message rows must stay at 0 to m_shown - 1. A run
// that kept 1000 messages and dropped 234 has 1234 in its caption and ends with a line for the
// 234.
void CheckList::showOutcome()
{
    showArrived();
    const auto plain = [this](const QString &text) {
        auto *item = new QListWidgetItem(text, m_list);
        // Without the selectable flag and without a line role the remark can't be chosen, and
        // goTo() passes it over.
        item->setFlags(Qt::ItemIsEnabled);
    };
    switch (m_run->outcome()) {
    case CheckRun::Outcome::Done:
        m_caption->setText(QStringLiteral("Проверка страницы: сообщений %1").arg(m_shown + m_run->dropped()));
        break;
    case CheckRun::Outcome::Crashed:
        m_caption->setText(QStringLiteral("Проверка страницы прервана"));
        plain(QStringLiteral("Программа проверки завершилась с ошибкой; страница проверена не до конца."));
        break;
    case CheckRun::Outcome::NotStarted:
        m_caption->setText(QStringLiteral("Проверка страницы не выполнена"));
        plain(QStringLiteral("Не удалось запустить программу проверки %1.").arg(m_helper));
        break;
    case CheckRun::Outcome::Running:
        break;
    }
    if (m_run->dropped() > 0)
        plain(QStringLiteral("и ещё %1").arg(m_run->dropped()));
    else if (m_shown == 0 && m_run->outcome() == CheckRun::Outcome::Done)
        plain(noErrorsText());
    Q_EMIT finished();
}

void CheckList::goTo(QListWidgetItem *item)
{
    // Plain remarks carry no place in the page.
    if (!item || !item->data(kLineRole).isValid())
        return;
    QTextCursor cursor(m_pane->document());
    cursor.setPosition(checkplace::position(*m_pane->document(), item->data(kLineRole).toInt(),
                                            item->data(kColumnRole).toInt()));
    m_pane->setTextCursor(cursor);
    m_pane->centerCursor();
    m_pane->setFocus(Qt::OtherFocusReason);
}

// The rows outlive dismiss(), and F4 works across the window, so a hidden list must not move the
// caret. With no messages the clamp below would have an upper bound of -1, under its lower one.
void CheckList::step(int by)
{
    if (!isVisible() || m_shown == 0)
        return;
    int row = m_list->currentRow();
    // The first step goes to the first message (or from the end, the last).
    if (row < 0 || row >= m_shown || !m_list->currentItem()->isSelected())
        row = by > 0 ? -1 : int(m_shown);
    // With 7 messages and none visited, F4 gives -1 + 1 = 0 and Shift+F4 gives 7 - 1 = 6. At
    // either end the row stays where it is, and its place is shown again.
    row = std::clamp(row + by, 0, int(m_shown) - 1);
    m_list->setCurrentRow(row);
    goTo(m_list->item(row));
}

void CheckList::next() { step(1); }
void CheckList::previous() { step(-1); }

// A text still on the thread is left to finish; its result finds m_wanted false and starts no run.
void CheckList::dismiss()
{
    m_wanted = false;
    m_stale = false;
    m_run.reset();
    hide();
    m_pane->setFocus();
}
