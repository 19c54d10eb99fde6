#include "snippets/clipboardkeeper.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace {

// Each fetch from another program is a round trip that the platform waits
// up to several seconds for. Once this much time has gone by, no further
// format is asked for, so a stalled owner costs one time-out at most.
constexpr qint64 kPatienceMs = 2000;

const QString kQtImage = QStringLiteral("application/x-qt-image");

// Targets that describe the selection or act on it rather than carry
// content; the last three would make the owner change its data.
bool isHelperTarget(const QString &format)
{
    static const QStringList helpers = {
        QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"), QStringLiteral("INSERT_PROPERTY")};
    return helpers.contains(format);
}

// What the user most likely copied comes first, in case a slow owner
// makes us give up on the rest.
int priority(const QString &format)
{
    static const QStringList first = {
        QStringLiteral("text/plain"), QStringLiteral("text/html"),
        QStringLiteral("text/uri-list"), QStringLiteral("image/png")};
    const int at = int(first.indexOf(format));
    return at < 0 ? int(first.size()) : at;
}

QStringList formatsToCopy(const QStringList &offered)
{
    QStringList formats;
    for (const QString &format : offered)
        if (!isHelperTarget(format) && format != kQtImage && !formats.contains(format))
            formats.append(format);
    std::stable_sort(formats.begin(), formats.end(),
                     [](const QString &a, const QString &b) { return priority(a) < priority(b); });
    return formats;
}

bool offersImageBytes(const QStringList &formats)
{
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString &f) { return f.startsWith(QLatin1String("image/")); });
}

} // namespace

ClipboardKeeper::ClipboardKeeper() = default;
ClipboardKeeper::~ClipboardKeeper() = default;

void ClipboardKeeper::save()
{
    m_copy.reset();
    m_holding = true;
    const QMimeData *live = QGuiApplication::clipboard()->mimeData();
    if (!live)
        return;

    QElapsedTimer clock;
    clock.start();
    const QStringList offered = live->formats();
    const QStringList formats = formatsToCopy(offered);
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : formats) {
        if (clock.elapsed() >= kPatienceMs)
            break;
        // Nothing arrives when the owner did not answer in time: offering
        // the format empty would be a lie.
        const QByteArray bytes = live->data(format);
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    // A picture put there by this program exists only as Qt's image value;
    // from another program the same picture came as image bytes above.
    if (offered.contains(kQtImage) && !offersImageBytes(formats)
        && clock.elapsed() < kPatienceMs) {
        const QImage image = qvariant_cast<QImage>(live->imageData());
        if (!image.isNull())
            copy->setImageData(image);
    }
    if (!copy->formats().isEmpty())
        m_copy = std::move(copy);
}

void ClipboardKeeper::restore()
{
    if (!m_holding)
        return;
    m_holding = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_copy)
        clipboard->setMimeData(m_copy.release());
    else
        clipboard->clear();
}

bool ClipboardKeeper::savedText(QString *text) const
{
    if (!m_copy || !m_copy->hasText())
        return false;
    *text = m_copy->text();
    return true;
}
