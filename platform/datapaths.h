#pragma once
// Every path of the program's own files: a copy of the data directory (the
// process's current directory, taken by each reader at its own moments)
// followed by a fixed suffix.

#include <QString>

namespace datapaths {

// The process's current directory, without a trailing separator except at
// the root of the file system.
QString current();

QString optionsFile(const QString &dataDir);      // _opt.conf
QString metadataFile(const QString &dataDir);     // _mds.conf
QString previewFile(const QString &dataDir);      // _tmf/temp.html
QString helpPage(const QString &dataDir);         // help/index.html
QString styleWorkFile(const QString &dataDir);    // _tmf/tcssf.css
QString styleDemoPage(const QString &dataDir);    // _tmf/tcss.html
// actions/NAME, NAME being an action file such as "kl1h.act".
QString actionFile(const QString &dataDir, const QString &name);
// actions/Samples/NAME; NAME may name a subfolder with "\" or "/"; an empty
// NAME gives the samples folder itself (with a trailing separator).
QString samplePage(const QString &dataDir, const QString &name);

} // namespace datapaths
