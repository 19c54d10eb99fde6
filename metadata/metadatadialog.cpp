#include "metadata/metadatadialog.h"
#include "ui_metadatadialog.h"

#include "ui/errorbox.h"
#include "ui/windows.h"
#include "metadata/mdskeys.h"
#include "platform/datapaths.h"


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

MetadataDialog::MetadataDialog(const QString &dataDir)
    : LazyForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    windows::setUpFixed(this, "Form2", QStringLiteral("Редактор дополнительных полей"), QSize(473, 305));
    windows::centreOnDesktop(this);
    readSettings(dataDir);
}

MetadataDialog::~MetadataDialog() = default;

void MetadataDialog::buildControls()
{
    ui = std::make_unique<Ui::MetadataDialog>();
    ui->setupUi(this);
    fitToFont();
    connect(ui->Button1, &QPushButton::clicked, this, &MetadataDialog::writeSettings);
    // "Отмена" writes nothing and resets nothing: the texts wait for a later OK.
    connect(ui->Button2, &QPushButton::clicked, this, &QWidget::hide);
    showRead();
}

// The design's places suit a narrow dialog font; the system's own font is
// usually wider. Labels take the size of their captions, check boxes grow
// to show theirs, and what follows a label on its line moves clear of it.
void MetadataDialog::fitToFont()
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

// The file is read once, at creation; from then on the dialog's controls
// are its only copy, and reading never creates or changes the file.
void MetadataDialog::readSettings(const QString &dataDir)
{
    m_settings = IniFile(datapaths::metadataFile(dataDir));
    const IniFile::Session settings(m_settings);
    using namespace mdskeys;
    auto text = [&](const char *key, const QString &def) {
        return settings.readString(section(), QLatin1String(key), def);
    };
    m_read.memos = {text(kDescription, QString()), text(kKeyWords, QString()), text(kAuthor, QString()),
                    text(kOther, QString())};
    m_read.edits = {text(kName, defaultName()), text(kIni, defaultIni()), text(kEmail, defaultEmail()),
                    text(kNone, defaultNone())};
    m_read.checks = {flag(settings, kCheck1), flag(settings, kCheck2), flag(settings, kCheck3),
                     flag(settings, kCheck4), flag(settings, kCheck5)};
    m_read.css = text(kCss, defaultCss());
    if (controlsBuilt())
        showRead();
}

// The values read at creation into the controls, made later than that.
void MetadataDialog::showRead()
{
    const std::array<QPlainTextEdit *, 4> memos = {ui->Memo1, ui->Memo2, ui->Memo3, ui->Memo4};
    const std::array<QLineEdit *, 4> edits = {ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6};
    const std::array<QCheckBox *, 5> checks = {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4,
                                               ui->CheckBox5};
    for (size_t i = 0; i < memos.size(); ++i)
        memos[i]->setPlainText(m_read.memos[i]);
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(m_read.edits[i]);
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i]->setChecked(m_read.checks[i]);
    ui->Edit1->setText(m_read.css);
}

// Each key goes to the file as it is written. A file that cannot be
// written fails at the first key, before the dialog hides, so the user
// still has the texts in front of them and can try again.
void MetadataDialog::writeSettings()
{
    // Pressed from code before the dialog was ever shown, it writes what the
    // dialog would have shown.
    ensureControls();
    guarded([&] {
        using namespace mdskeys;
        IniFile::Session settings(m_settings);
        auto write = [&](const char *key, const QString &value) {
            settings.writeString(section(), QLatin1String(key), value);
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
