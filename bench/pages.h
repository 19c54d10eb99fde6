#pragma once
// The pages the benchmarks open, made afresh on every run: HTML source of
// Latin tags and Russian words, in Windows-1251 with CR LF line ends.

#include <QByteArray>
#include <QString>

namespace bench {

// About 20 MB in 200,000 lines of 20 to 176 characters.
QByteArray bigPage();
constexpr int kBigPageLines = 200000;

// A minified page: one line of `size` bytes.
QByteArray longLinePage(qsizetype size = 1'000'000);

// A minified style sheet and a minified script, as frameworks ship them:
// one line of `size` characters, long words and few blanks.
QString minifiedStyleSheet(qsizetype size);
QString minifiedScript(qsizetype size);

// Writes the bytes as the whole file; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace bench
