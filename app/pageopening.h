#pragma once
// One Open under way, from the file chosen to the page's document ready
// (editor/pageloader.h reads and fills it on a thread of its own).
//
// A file under 2 MB is waited for at once, as the whole Open used to be:
// its read and fill take under 60 ms. A bigger one is waited for with
// the window answering; from 1 s on a progress dialog, window-modal, says
// so and offers to cancel. Until the end the program takes no key, click
// or shortcut but the dialog's, so nothing changes the page on show, nor
// starts another command on it, while the new one is on its way.

#include "editor/pageloader.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QPlainTextEdit;
class QProgressDialog;
class QWidget;

class PageOpening : public QObject {
    Q_OBJECT
public:
    // pane: where the page goes; window: the dialog's owner.
    PageOpening(const QString &path, QPlainTextEdit &pane, QWidget *window);
    ~PageOpening() override;

    // Starts; finished() may come before it returns (a small file).
    void start();
    // Drops the page under way, as the dialog's "Отмена" does.
    void cancel();

    // Once finished: the page, none when cancelled; throws what reading
    // the file threw.
    PageLoader::Loaded take();

    // Test seams: the size from which a file is waited for with the window
    // answering, and how long before the dialog shows.
    static void setThresholdsForTests(qint64 waitedBytes, int dialogMs);

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end();
    void showDialog();

    QString m_path;
    QWidget *m_window;
    std::unique_ptr<PageLoader> m_loader;
    QTimer m_dialogTimer;
    QPointer<QProgressDialog> m_dialog;
    bool m_ended = false;
};
