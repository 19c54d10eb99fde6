#pragma once
// "Проверить страницу": the page in the pane checked by HTML Tidy in a
// helper process (see checkrun.h), its messages in a list under the pane,
// like the find bar: hidden until used, closed by Escape while it has the
// focus or by its close button. Enter or a double click on a message puts
// the caret at its place and gives the pane the focus; F4 and Shift+F4 step
// through the messages while the list is shown, wherever the focus is.
// The pane, its undo history and the file stay as they are: only the text
// is read, taken out of the pane on the window's thread and encoded for
// the check on another (see editor/pagesnapshot.h).

#include <QList>
#include <QWidget>

#include <memory>

class CheckRun;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

class CheckList : public QWidget {
    Q_OBJECT
public:
    // helper: the check's program (CheckRun::installedHelper()).
    CheckList(QPlainTextEdit *pane, const QString &helper, QWidget *parent);
    ~CheckList() override;

    // F4 and Shift+F4, for the window to answer wherever its focus is.
    QList<QAction *> windowActions() const { return m_actions; }

    // The list's lines as shown, and whether a check is running.
    QStringList lines() const;
    bool isRunning() const;
    QListWidget *list() const { return m_list; }

    static QString noErrorsText() { return QStringLiteral("Ошибок не найдено."); }

public Q_SLOTS:
    // Shift+F5: a new check of the page as it is now; one running is
    // cancelled. While an older text is still being encoded, the newest
    // text is taken once it is done.
    void check();
    void next();
    void previous();
    // Hides the list, cancels a running check and gives the pane the focus.
    void dismiss();

Q_SIGNALS:
    // A check has ended (with its messages, none, or a failure).
    void finished();

private:
    void encodeText();
    void startRun(QByteArray page);
    void showArrived();
    void showOutcome();
    void goTo(QListWidgetItem *item);
    void step(int by);

    QPlainTextEdit *m_pane;
    QString m_helper;
    QLabel *m_caption;
    QListWidget *m_list;
    QList<QAction *> m_actions;
    std::unique_ptr<CheckRun> m_run;
    qsizetype m_shown = 0;   // the run's messages listed so far
    bool m_encoding = false;   // a text on the thread
    bool m_wanted = false;     // a check is asked for and has no run yet
    bool m_stale = false;      // asked for again since the text on the thread was taken, and edited since
    quint64 m_edits = 0;       // the pane's changes so far
    quint64 m_editsTaken = 0;  // and when the text on the thread was taken
    QString m_spare;           // the last text encoded, whose memory the next one takes
};
