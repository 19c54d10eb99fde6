#include "stylesheet/stylesheetdialog.h"
#include "ui_stylesheetdialog.h"

#include "ui/errorbox.h"
#include "ui/filedialogs.h"
#include "ui/modal.h"
#include "ui/windows.h"
#include "platform/atomicfile.h"
#include "platform/datapaths.h"
#include "platform/shellopen.h"

#include <QFileDialog>
#include <QValidator>


namespace {

// A single-line field takes no line break: the clipboard can bring one in,
// and in the style sheet it would split a declaration over two lines.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return input.contains(u'\n') || input.contains(u'\r') ? Invalid : Acceptable;
    }
};

// Only the numeric sizes of the list are pixels; the keywords stand alone,
// and so does anything else.
QString sizeUnit(const QString &size)
{
    static const QStringList pixelSizes = {
        QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
        QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("36")};
    return pixelSizes.contains(size, Qt::CaseSensitive) ? QStringLiteral("px;") : QStringLiteral(";");
}

// Whatever the user typed other than the keyword itself is taken as pixels.
QString lineHeightUnit(const QString &lineHeight)
{
    return lineHeight == QLatin1String("normal") ? QStringLiteral(";") : QStringLiteral("px;");
}

// The value for a decoration item; empty while nothing is picked.
QString decorationValue(const QString &item)
{
    if (item == QStringLiteral("Подчеркивание"))
        return QStringLiteral("underline");
    if (item == QStringLiteral("Зачеркивание"))
        return QStringLiteral("line-through");
    if (item == QStringLiteral("Нет"))
        return QStringLiteral("none");
    return {};
}

} // namespace

StyleSheetDialog::StyleSheetDialog(shellopen::Opener open)
    : LazyForm(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_open(std::move(open))
{
    windows::setUpFixed(this, "Form4", QStringLiteral("Редактор файлов CSS"), QSize(420, 307));
    windows::centreOnDesktop(this);
}

StyleSheetDialog::~StyleSheetDialog() = default;

void StyleSheetDialog::buildControls()
{
    ui = std::make_unique<Ui::StyleSheetDialog>();
    ui->setupUi(this);
    m_tabs = {{{ui->ComboBox1, ui->ComboBox2, ui->ComboBox3, ui->ComboBox4, ui->Edit1, ui->ComboBox5},
               {ui->ComboBox6, ui->ComboBox7, ui->ComboBox8, ui->ComboBox10, ui->Edit2, ui->ComboBox9},
               {ui->ComboBox11, ui->ComboBox12, ui->ComboBox13, ui->ComboBox15, ui->Edit3, ui->ComboBox14},
               {ui->ComboBox16, ui->ComboBox17, ui->ComboBox18, ui->ComboBox20, ui->Edit4, ui->ComboBox19},
               {ui->ComboBox21, ui->ComboBox22, ui->ComboBox23, ui->ComboBox25, ui->Edit5, ui->ComboBox24}}};
    auto *singleLine = new SingleLineValidator(this);
    for (const TabControls &tab : m_tabs) {
        // Typed text stays as typed: no completion to "normal" or "Введите".
        tab.lineHeight->setCompleter(nullptr);
        tab.lineHeight->setValidator(singleLine);
        tab.colour->setValidator(singleLine);
    }

    connect(ui->BitBtn1, &QPushButton::clicked, this, &StyleSheetDialog::saveStyleSheet);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->Button1, &QPushButton::clicked, this, &StyleSheetDialog::showDemonstration);
}

// Runs the save dialog with the name confirmed last already in it; true when
// the user confirms a name.
bool StyleSheetDialog::runSaveDialog()
{
    // Made on first use: building a file dialog is slow, and start-up
    // creates this form. An existing style sheet is replaced without a
    // question; a name typed without an extension gets ".css".
    if (!SaveDialog1)
        SaveDialog1 = filedialogs::make(this, {"SaveDialog1", QStringLiteral("Сохранение..."),
                                               {QStringLiteral("Style Sheets (*.css)")}, true, QStringLiteral("css"),
                                               false});
    return filedialogs::run(*SaveDialog1);
}

void StyleSheetDialog::saveStyleSheet()
{
    guarded([&] {
        // A cancelled dialog keeps the earlier target, which is written again.
        if (runSaveDialog())
            m_targetPath = filedialogs::chosen(*SaveDialog1);
        writeStyleSheet();
        if (!m_targetPath.isEmpty())
            hide();
    });
}

void StyleSheetDialog::showDemonstration()
{
    guarded([&] {
        // The current directory may have moved since the last press.
        const QString dataDir = datapaths::current();
        m_targetPath = datapaths::styleWorkFile(dataDir);
        writeStyleSheet();
        m_open(datapaths::styleDemoPage(dataDir));
    });
}

void StyleSheetDialog::writeStyleSheet()
{
    // Run from code before the dialog was ever shown, it writes the
    // settings the dialog would have shown.
    ensureControls();
    if (m_targetPath.isEmpty()) {
        showErrorMessage(this, QStringLiteral("Файл не сохранен"), QStringLiteral("Ошибка"));
        return;
    }
    cssgen::Blocks blocks;
    for (int tab = 0; tab < cssgen::blockCount; ++tab)
        blocks[tab] = block(tab);
    atomicfile::write(m_targetPath, cssgen::styleSheet(blocks), m_faults);
}

// One tab's block: its values as the controls hold them, its units decided
// from its own fields only.
cssgen::Block StyleSheetDialog::block(int tab)
{
    const TabControls &c = m_tabs[tab];
    if (const QString decoration = decorationValue(c.decoration->currentText()); !decoration.isEmpty())
        m_decorations[tab] = decoration;
    cssgen::Block b;
    b.family = c.family->currentText();
    b.size = c.size->currentText();
    b.sizeUnit = sizeUnit(b.size);
    b.style = c.style->currentText();
    b.lineHeight = c.lineHeight->currentText();
    b.lineHeightUnit = lineHeightUnit(b.lineHeight);
    b.colour = c.colour->text();
    b.decoration = m_decorations[tab];
    return b;
}
