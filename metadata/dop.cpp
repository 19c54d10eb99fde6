#include "metadata/dop.h"
#include "ui_dop.h"

#include "app/errorbox.h"
#include "metadata/mdskeys.h"
#include "platform/datapaths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

TForm2 *Form2 = nullptr;

namespace {

// The memo's text as the user typed it. toPlainText() would turn every
// no-break space (byte A0 of the code page, common in pages) into an
// ordinary blank; the raw text keeps it, with paragraph and line
// separators for the line breaks.
QString memoText(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Moves a control that stands to the right of a label clear of the
// label's caption, keeping its right edge.
void keepClearOf(const QLabel *label, QWidget *control)
{
    const int left = label->geometry().right() + 1 + 4;
    if (control->x() >= left)
        return;
    const QRect g = control->geometry();
    control->setGeometry(QRect(QPoint(left, g.top()), g.bottomRight()));
}

QString flagText(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    setFixedSize(size());
    fitToFont();
    // The tabs need more room than one row has in most fonts, so the row
    // scrolls; its arrow buttons are for the mouse, and Tab goes from the
    // tab row straight to the page (the arrow keys on the row change pages).
    for (QToolButton *arrow : ui->PageControl1->tabBar()->findChildren<QToolButton *>())
        arrow->setFocusPolicy(Qt::NoFocus);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    FormCreate();
}

TForm2::~TForm2() = default;

// The design's places suit a narrow dialog font; the system's own font is
// usually wider. Labels take the size of their captions, check boxes grow
// to show theirs, and what follows a label on its line moves clear of it.
void TForm2::fitToFont()
{
    for (QLabel *label : findChildren<QLabel *>())
        label->adjustSize();
    for (QCheckBox *box : findChildren<QCheckBox *>())
        box->resize(box->size().expandedTo(box->sizeHint()));
    const std::pair<QLabel *, QWidget *> lines[] = {
        {ui->Label1, ui->Bevel1}, {ui->Label2, ui->Bevel2}, {ui->Label3, ui->Bevel3},
        {ui->Label5, ui->Bevel5}, {ui->Label4, ui->Bevel4}, {ui->Label10, ui->Edit1}};
    for (const auto &[label, control] : lines)
        keepClearOf(label, control);
}

// The controls get their texts from the file once; from then on they are
// the dialog's only copy, and reading never creates or changes the file.
void TForm2::FormCreate()
{
    m_settings = IniFile(datapaths::metadataFile(datapaths::current()));
    using namespace mdskeys;
    auto text = [&](const char *key, const QString &def) {
        return m_settings.readString(section(), QLatin1String(key), def);
    };
    ui->Memo1->setPlainText(text(kDescription, QString()));
    ui->Memo2->setPlainText(text(kKeyWords, QString()));
    ui->Memo3->setPlainText(text(kAuthor, QString()));
    ui->Memo4->setPlainText(text(kOther, QString()));
    ui->Edit3->setText(text(kName, defaultName()));
    ui->Edit4->setText(text(kIni, defaultIni()));
    ui->Edit5->setText(text(kEmail, defaultEmail()));
    ui->Edit6->setText(text(kNone, defaultNone()));
    ui->CheckBox1->setChecked(flag(m_settings, kCheck1));
    ui->CheckBox2->setChecked(flag(m_settings, kCheck2));
    ui->CheckBox3->setChecked(flag(m_settings, kCheck3));
    ui->CheckBox4->setChecked(flag(m_settings, kCheck4));
    ui->CheckBox5->setChecked(flag(m_settings, kCheck5));
    ui->Edit1->setText(text(kCss, defaultCss()));
}

// Each key goes to the file as it is written. A file that cannot be
// written fails at the first key, before the dialog hides, so the user
// still has the texts in front of them and can try again.
void TForm2::Button1Click()
{
    guarded([&] {
        using namespace mdskeys;
        auto write = [&](const char *key, const QString &value) {
            m_settings.writeString(section(), QLatin1String(key), value);
        };
        write(kDescription, memoText(ui->Memo1));
        write(kKeyWords, memoText(ui->Memo2));
        write(kAuthor, memoText(ui->Memo3));
        write(kOther, memoText(ui->Memo4));
        write(kName, ui->Edit3->text());
        write(kIni, ui->Edit4->text());
        write(kEmail, ui->Edit5->text());
        write(kNone, ui->Edit6->text());
        write(kCheck1, flagText(ui->CheckBox1));
        write(kCheck2, flagText(ui->CheckBox2));
        write(kCheck3, flagText(ui->CheckBox3));
        write(kCheck4, flagText(ui->CheckBox4));
        hide();
        write(kCheck5, flagText(ui->CheckBox5));
        write(kCss, ui->Edit1->text());
    });
}

// Nothing is written and nothing is reset: the texts wait for a later OK.
void TForm2::Button2Click()
{
    hide();
}
