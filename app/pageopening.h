#pragma once
// One Open under way, from the file chosen to the page's document ready
// (editor/pageloader.h reads and fills it on a thread of its own).
//
// A file under 2 MB is waited for at once, as the whole Open used to be:
// its read and fill take less than a key press may (a tenth of the page
// that open_20mb opens; see its absolute figure). A bigger one is waited
// for with the window answering; from 1 s on a progress dialog says so
// and offers to cancel. Until the end nothing changes the page on show,
// nor starts another command on it, while the new one is on its way: the
// keys, shortcuts and pastes typed meanwhile are held and go to the page
// on show once the wait is over (the new page, or the old one when the
// Open was cancelled; see app/heldinput.h), and clicks are dropped; only
// the dialog's "Отмена" and Escape act at once.

#include "editor/pageloader.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class HeldInput;
class QPlainTextEdit;
class QProgressDialog;
class QWidget;

// How an Open waits: the size from which a file is waited for with the
// window answering, how long before the dialog shows, and what the
// loader's thread runs before it reads (tests hold it there).
struct OpeningPolicy {
    // Up to this size the read and fill take less than a key press may:
    // a tenth of the page of open_20mb, whose floor is setPlainText.
    qint64 waitedBytes = 2 << 20;
    int dialogMs = 1000;
    PageLoader::BeforeRead beforeRead;
};

class PageOpening : public QObject {
    Q_OBJECT
public:
    // pane: where the page goes; window: the dialog's owner, and where the
    // input held meanwhile goes.
    // encoding: the one the user chose, none to tell it from the bytes.
    PageOpening(const QString &path, QPlainTextEdit &pane, QWidget *window, const OpeningPolicy &policy = {},
                std::optional<textcodec::Encoding> encoding = std::nullopt);
    ~PageOpening() override;

    // Starts; finished() may come before it returns (a small file).
    void start();
    // Drops the page under way, as the dialog's "Отмена" does.
    void cancel();

    // Once finished: the page, none when cancelled; throws what reading
    // the file threw.
    PageLoader::Loaded take();

Q_SIGNALS:
    void finished();

private:
    void end();
    void showDialog();

    QString m_path;
    QWidget *m_window;
    OpeningPolicy m_policy;
    // Lives on until it has given the input back, after this Open.
    QPointer<HeldInput> m_held;
    std::unique_ptr<PageLoader> m_loader;
    QTimer m_dialogTimer;
    QPointer<QProgressDialog> m_dialog;
    bool m_ended = false;
};
