#include "find/searchpattern.h"

#include <QStringView>

namespace textsearch {

namespace {

// The bounds of the line that holds position p (a line's '\n' belongs to
// it). QString::lastIndexOf reads a negative start as "from the end", so
// the search runs on the part before p instead.
qsizetype lineStartOf(QStringView text, qsizetype p)
{
    return p <= 0 ? 0 : text.left(p).lastIndexOf(u'\n') + 1;
}

qsizetype lineEndOf(QStringView text, qsizetype p)
{
    const qsizetype end = text.indexOf(u'\n', p);
    return end < 0 ? text.size() : end;
}

} // namespace

Pattern::Pattern(const QString &text, const Options &options)
    : m_text(text), m_options(options)
{
    // Plain text matching case off goes through the expression too: PCRE2's
    // compiled search is faster over a big page than
    // QStringView::indexOf, by half for a long word and by four times for
    // two letters, as typing starts with (the bench's find_20mb).
    if (!usesExpression() && options.matchCase) {
        m_spansLines = text.contains(u'\n');
        return;
    }
    QString source;
    if (options.regularExpression) {
        // Checked alone first: wrapped for whole words, a broken pattern
        // such as "a)(b" would become a valid one.
        m_expression.setPattern(text);
        if (!m_expression.isValid())
            return;
        m_spansLines = text.contains(QLatin1String("\\n")) || text.contains(u'\n');
        source = options.wholeWords ? QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(text) : text;
    } else {
        m_spansLines = text.contains(u'\n');
        source = QRegularExpression::escape(text);
        if (options.wholeWords)
            source = QStringLiteral("(?<!\\w)%1(?!\\w)").arg(source);
    }
    QRegularExpression::PatternOptions flags =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!options.matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    m_expression.setPattern(source);
    m_expression.setPatternOptions(flags);
    m_expression.optimize();
}

QString Pattern::error() const
{
    if (!usesExpression() || m_expression.isValid())
        return {};
    return QStringLiteral("Ошибка в выражении: %1 (знак %2)")
        .arg(m_expression.errorString())
        .arg(m_expression.patternErrorOffset() + 1);
}

const QString &Pattern::validSubject(const QString &subject) const
{
    if (subject.constData() != m_checkedData || subject.size() != m_checkedSize) {
        m_checkedData = subject.constData();
        m_checkedSize = subject.size();
        m_mended.clear();
        if (!QStringView(subject).isValidUtf16()) {
            // A lone surrogate made U+FFFD: the same positions, and the
            // expression finds what lies around it.
            m_mended = QString(subject.constData(), subject.size());
            for (qsizetype i = 0; i < m_mended.size(); ++i) {
                const QChar c = m_mended.at(i);
                const bool paired = c.isHighSurrogate() ? i + 1 < m_mended.size() && m_mended.at(i + 1).isLowSurrogate()
                                                        : !c.isLowSurrogate();
                if (c.isHighSurrogate() && paired)
                    ++i;
                else if (!paired)
                    m_mended[i] = QChar::ReplacementCharacter;
            }
        }
    }
    return m_mended.isNull() ? subject : m_mended;
}

Match Pattern::matchAt(const QString &subject, qsizetype from, qsizetype offsetOfSubject) const
{
    // Each match checks its whole subject unless told it is valid: the
    // 100,000 matches of replace_all_20mb ran for minutes.
    // Checked here once per subject instead, and mended where a page holds
    // a lone surrogate (which the expression would refuse to search).
    const QStringView view(validSubject(subject));
    while (from <= view.size()) {
        QRegularExpressionMatch m =
            m_expression.match(view, from, QRegularExpression::NormalMatch,
                               QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            return {};
        if (m.capturedLength() > 0)
            return {m.capturedStart() + offsetOfSubject, m.capturedEnd() + offsetOfSubject, m};
        from = m.capturedStart() + 1;
    }
    return {};
}

Match Pattern::nextByExpression(const QString &text, qsizetype from) const
{
    while (from <= text.size()) {
        Match m = matchAt(text, from, 0);
        if (!m.found() || m_spansLines)
            return m;
        const qsizetype lineEnd = lineEndOf(text, m.start);
        if (m.end <= lineEnd)
            return m;
        // Over a line break: the line alone may still hold a match there
        // or later; one search per line would cost a call per line on a
        // page without matches.
        const qsizetype lineStart = lineStartOf(text, m.start);
        const QString line = QString::fromRawData(text.constData() + lineStart, lineEnd - lineStart);
        Match inLine = matchAt(line, m.start - lineStart, lineStart);
        if (inLine.found())
            return inLine;
        from = lineEnd + 1;
    }
    return {};
}

Match Pattern::next(const QString &text, qsizetype from) const
{
    if (isEmpty() || !error().isEmpty() || from > text.size())
        return {};
    if (!m_expression.pattern().isEmpty())
        return nextByExpression(text, from);
    const qsizetype at = QStringView(text).indexOf(QStringView(m_text), from, Qt::CaseSensitive);
    return at < 0 ? Match{} : Match{at, at + m_text.size(), {}};
}

Match Pattern::nextBefore(const QString &text, qsizetype limit) const
{
    // A match that starts before the limit ends, at the latest, with the
    // limit's line: the rest of the page need not be read again.
    const qsizetype end = m_spansLines ? text.size() : lineEndOf(text, std::min(limit, text.size()));
    const Match m = next(QString::fromRawData(text.constData(), end), 0);
    return m.found() && m.start < limit ? m : Match{};
}

Match Pattern::previousFrom(const QString &text, qsizetype limit) const
{
    if (isEmpty() || !error().isEmpty())
        return {};
    if (!usesExpression()) {
        const Qt::CaseSensitivity cs = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype at = QStringView(text).sliced(std::min(limit, text.size())).lastIndexOf(QStringView(m_text), -1, cs);
        return at < 0 ? Match{} : Match{limit + at, limit + at + m_text.size(), {}};
    }
    const Match m = previous(text, text.size() + 1);
    return m.found() && m.start >= limit ? m : Match{};
}

Match Pattern::lastInLine(const QString &text, qsizetype lineStart, qsizetype lineEnd, qsizetype before) const
{
    const QString line = QString::fromRawData(text.constData() + lineStart, lineEnd - lineStart);
    Match last;
    for (Match m = matchAt(line, 0, lineStart); m.found() && m.start < before; m = matchAt(line, m.end - lineStart, lineStart))
        last = m;
    return last;
}

Match Pattern::previous(const QString &text, qsizetype before) const
{
    if (isEmpty() || !error().isEmpty() || before <= 0)
        return {};
    before = std::min(before, text.size() + 1);
    if (!usesExpression()) {
        const Qt::CaseSensitivity cs = m_options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype at = QStringView(text).lastIndexOf(QStringView(m_text), before - 1, cs);
        return at < 0 ? Match{} : Match{at, at + m_text.size(), {}};
    }
    if (m_spansLines) {
        // Across lines there is no line to start from: the last of the
        // matches from the top.
        Match last;
        for (Match m = nextByExpression(text, 0); m.found() && m.start < before; m = nextByExpression(text, m.end))
            last = m;
        return last;
    }
    for (qsizetype lineStart = lineStartOf(text, before - 1);; lineStart = lineStartOf(text, lineStart - 1)) {
        const Match m = lastInLine(text, lineStart, lineEndOf(text, lineStart), before);
        if (m.found() || lineStart == 0)
            return m;
    }
}

QString Pattern::replacement(const Match &match, const QString &replaceText) const
{
    if (!m_options.regularExpression)
        return replaceText;
    QString out;
    out.reserve(replaceText.size());
    for (qsizetype i = 0; i < replaceText.size(); ++i) {
        const QChar c = replaceText.at(i);
        const QChar after = i + 1 < replaceText.size() ? replaceText.at(i + 1) : QChar();
        if (c == u'\\' && after >= u'0' && after <= u'9') {
            out += match.groups.captured(after.unicode() - u'0');
            ++i;
        } else if (c == u'\\' && after == u'\\') {
            out += u'\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace textsearch
