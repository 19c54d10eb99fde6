#pragma once
// What the find bar looks for, matched over the page's text held as one
// string with '\n' between lines and nothing at a long line's joins (see
// DocumentText in documenttext.h, which turns its offsets into document
// positions).
//
// Plain text is found with QStringView::indexOf, which folds case as
// QChar::toCaseFolded does (Cyrillic and Ё/ё included). Whole words and
// regular expressions go through QRegularExpression with Unicode
// properties (\w and \b know Cyrillic) and ^/$ at every line. A match never
// spans a line break unless the pattern itself holds \n.

#include <QRegularExpression>
#include <QString>

namespace textsearch {

struct Options {
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;
};

struct Match {
    qsizetype start = -1;
    qsizetype end = -1;
    QRegularExpressionMatch groups;   // for \0 to \9 in a replacement
    bool found() const { return start >= 0; }
};

class Pattern {
public:
    Pattern(const QString &text, const Options &options);

    bool isEmpty() const { return m_text.isEmpty(); }
    // Empty when the pattern can be used, else what is wrong with it.
    QString error() const;

    // The first match starting at or after from, and the last one
    // starting before `before`; empty matches are stepped over.
    Match next(const QString &text, qsizetype from) const;
    Match previous(const QString &text, qsizetype before) const;
    // The same after going round the end: the first match starting before
    // the limit, and the last one starting at or after it.
    Match nextBefore(const QString &text, qsizetype limit) const;
    Match previousFrom(const QString &text, qsizetype limit) const;

    // What a match is replaced by: with regular expressions, \0 to \9
    // stand for the captures and \\ for a backslash; otherwise the
    // replacement as typed.
    QString replacement(const Match &match, const QString &replaceText) const;

private:
    bool usesExpression() const { return m_options.wholeWords || m_options.regularExpression; }
    Match matchAt(const QString &subject, qsizetype from, qsizetype offsetOfSubject) const;
    Match nextByExpression(const QString &text, qsizetype from) const;
    Match lastInLine(const QString &text, qsizetype lineStart, qsizetype lineEnd, qsizetype before) const;

    const QString &validSubject(const QString &subject) const;

    QString m_text;
    Options m_options;
    // The last subject checked for valid UTF-16, and its mended copy
    // where it was not (see matchAt).
    mutable const QChar *m_checkedData = nullptr;
    mutable qsizetype m_checkedSize = -1;
    mutable QString m_mended;
    QRegularExpression m_expression;
    bool m_spansLines = false;
};

} // namespace textsearch
