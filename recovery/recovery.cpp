/*
 * Offers the journals of ended runs in bars and puts the chosen text in the pane. offerAbandoned()
 * takes the records and sorts the readable ones from the damaged. Each readable one lives in an
 * Offer shared by its bar's three buttons, which restore it, remove it or let it go. A restored
 * record passes to this instance's own journal. The widget itself shows only while it has a bar
 * open.
 */
#include "recovery/recovery.h"

#include "editor/pagetext/pagetext.h"
#include "platform/errors.h"
#include "platform/heldrecord.h"
#include "platform/statefiles.h"
#include "platform/textfile.h"
#include "recovery/journalfile.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

// A journal on offer, held while its bar is shown.
struct Recovery::Offer {
    heldrecord::Record record;
    journalfile::Parsed parsed;
};

namespace {

// Whether the record is a whole journal this version reads.
std::optional<journalfile::Parsed> readable(const heldrecord::Record &record)
{
    const auto parsed = journalfile::parse(record.read(0, journalfile::kMaxHeader));
    // The size must match to the byte: a header of 150 bytes announcing 1000 bytes of text needs a
    // record of 1150. A text cut short, or one with bytes after it, is refused.
    if (!parsed || record.size() != parsed->textOffset + parsed->header.textBytes)
        return std::nullopt;
    return parsed;
}

QPushButton *addButton(QWidget *bar, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

// The journal takes its page hook from m_hooks, not from the parameter, which is moved from by
// then. This relies on m_hooks being declared before m_journal.
Recovery::Recovery(QPlainTextEdit *pane, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_pane(pane), m_hooks(std::move(hooks)), m_journal(new Journal(pane, m_hooks.page, this))
{
    setObjectName(QStringLiteral("RecoveryBars"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    hide();
    // What the state folder's checks say may come from any thread.
    statefiles::setNoticeHandler([guard = QPointer<Recovery>(this)](const QString &text) {
        // Queued to the application object's thread, since widgets may be touched only there. The
        // guard is tested on arrival because this widget may be gone by then.
        QMetaObject::invokeMethod(qApp, [guard, text] {
            if (guard)
                guard->addNoticeBar(text);
        }, Qt::QueuedConnection);
    });
}

Recovery::~Recovery()
{
    statefiles::setNoticeHandler({});
}

void Recovery::offerAbandoned()
{
    // A journal no larger than a page the program could open.
    std::vector<std::shared_ptr<Offer>> offers;
    for (heldrecord::Record &record : heldrecord::takeAbandoned(statepaths::Folder::Recovery, textfile::fitsInMemory)) {
        if (const auto parsed = readable(record)) {
            // The click handlers below share the Offer, so the record lives on after this function
            // returns, until the bar's buttons are deleted.
            offers.push_back(std::make_shared<Offer>(Offer{std::move(record), *parsed}));
            continue;
        }
        // Never deleted: kept aside for whoever wants to look into it.
        try {
            record.moveInto(statepaths::Folder::DamagedRecovery);
        } catch (const tarm::Error &) {
        }
        addDamagedBar(QFile::decodeName(record.path()));
    }
    // Journals written at the same moment keep the order in which they were taken.
    std::stable_sort(offers.begin(), offers.end(), [](const auto &a, const auto &b) {
        return a->parsed.header.written > b->parsed.header.written;
    });
    int at = 0;
    for (const std::shared_ptr<Offer> &offer : offers) {
        const journalfile::Header &header = offer->parsed.header;
        const QString name = header.fileName.isEmpty() ? QStringLiteral("новая страница")
                                                       : QFileInfo(header.fileName).fileName();
        QWidget *bar = addBar(QStringLiteral("RecoveryBar"),
                              QStringLiteral("Найден несохраненный текст от %1 (%2).")
                                  .arg(header.written.toString(QStringLiteral("dd.MM.yyyy HH:mm")), name));
        // addBar() has put the bar last; this moves it up to its place among the offers. With two
        // damaged bars already shown, two offers take places 0 and 1 and push those to 2 and 3.
        static_cast<QVBoxLayout *>(layout())->insertWidget(at++, bar);
        connect(addButton(bar, "RestoreButton", QStringLiteral("Восстановить")), &QPushButton::clicked, this,
                [this, offer, bar] { restore(*offer, bar); });
        connect(addButton(bar, "DiscardJournalButton", QStringLiteral("Не восстанавливать")),
                &QPushButton::clicked, this, [this, offer, bar] {
                    offer->record.remove();
                    closeBar(bar);
                });
        connect(addButton(bar, "LaterButton", QStringLiteral("Позже")), &QPushButton::clicked, this,
                [this, offer, bar] {
                    // Let go without being removed, so that a later start can offer it again.
                    offer->record.release();
                    closeBar(bar);
                });
    }
}

QWidget *Recovery::addBar(const QString &name, const QString &text)
{
    auto *bar = new QFrame(this);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 2, 2);
    auto *label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("RecoveryMessage"));
    label->setAccessibleName(text);
    row->addWidget(label, 1);
    layout()->addWidget(bar);
    // closeBar() hides the whole widget with its last bar, so each new bar has to show it again.
    show();
    return bar;
}

QWidget *Recovery::addNoticeBar(const QString &text)
{
    QWidget *bar = addBar(QStringLiteral("StateFolderNoticeBar"), text);
    connect(addButton(bar, "CloseNoticeButton", QStringLiteral("Закрыть")), &QPushButton::clicked, this,
            [this, bar] { closeBar(bar); });
    return bar;
}

QWidget *Recovery::addDamagedBar(const QString &path)
{
    QWidget *bar = addBar(QStringLiteral("DamagedJournalBar"),
                          QStringLiteral("Файл восстановления поврежден и отложен: %1").arg(path));
    connect(addButton(bar, "CloseDamagedButton", QStringLiteral("Закрыть")), &QPushButton::clicked, this,
            [this, bar] { closeBar(bar); });
    return bar;
}

void Recovery::restore(Offer &offer, QWidget *bar)
{
    const journalfile::Header &header = offer.parsed.header;
    const QByteArray utf8 = offer.record.read(offer.parsed.textOffset, header.textBytes);
    // The size was right when the offer was made. A short read now ends the offer before the page
    // on show is touched.
    if (utf8.size() != header.textBytes) {
        offer.record.release();
        closeBar(bar);
        addDamagedBar(QFile::decodeName(offer.record.path()));
        return;
    }
    // On a refusal the bar and the record stay, so the offer can still be answered.
    if (!m_hooks.mayReplacePage())
        return;
    m_hooks.restored({header.fileName, header.identity, header.encoding});
    pagetext::fill(*m_pane->document(), QString::fromUtf8(utf8));
    QTextCursor caret = m_pane->textCursor();
    // The journal counts the caret in the page's text, not in document positions, so it is mapped
    // back once the new text is in.
    const int place = int(PageText(*m_pane->document()).toDocument(header.caret, PageText::Side::Before));
    // characterCount() includes the final paragraph separator: "abc" counts 4, and the last place
    // for the caret is 3.
    caret.setPosition(std::clamp(place, 0, m_pane->document()->characterCount() - 1));
    m_pane->setTextCursor(caret);
    // The restored text is in no file yet, and the journal writes nothing for an unmodified
    // document.
    m_pane->document()->setModified(true);
    // The journal stays until the text is saved or dropped: it is this
    // instance's own from now on.
    m_journal->adopt(std::move(offer.record));
    closeBar(bar);
    m_pane->setFocus();
    Q_EMIT pageRestored();
}

void Recovery::closeBar(QWidget *bar)
{
    bar->hide();
    // Deferred because this runs inside a click handler of one of the bar's own buttons. Deleting
    // at once would destroy that handler and the Offer that restore() is still using.
    bar->deleteLater();
    // Direct children only: a QLabel is a QFrame too, and the labels inside the bars would be
    // counted as open bars.
    const auto bars = findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    // Asks whether a bar itself is hidden, whatever the state of the window. The bar just closed
    // is still a child here but no longer counts.
    if (std::none_of(bars.begin(), bars.end(), [](const QFrame *f) { return f->isVisibleTo(f->parentWidget()); }))
        hide();
}
