#pragma once
// Preview's work copy of the page: the document written to the work file,
// with the base element that makes the page's relative links lead where
// they lead from the page's own file (see baseelement.h). The document and
// its file stay as they are.

#include <QString>

class QTextDocument;

namespace previewcopy {

// fileName: the page's own file; empty for a page never saved, which is
// copied as it is.
void write(const QString &workPath, const QTextDocument &document, const QString &fileName);

} // namespace previewcopy
