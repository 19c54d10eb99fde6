#pragma once
// Preview's work copy of the page: the document written to the work file,
// with the base element that makes the page's relative links lead where
// they lead from the page's own file (see baseelement.h). The document and
// its file stay as they are.

#include "platform/textcodec.h"

#include <QString>

class QTextDocument;

namespace previewcopy {

// fileName: the page's own file; empty for a page never saved, which is
// copied as it is. The copy is in the page's encoding, so that its own
// declaration holds there too.
void write(const QString &workPath, const QTextDocument &document, const QString &fileName,
           textcodec::Format format = {});

} // namespace previewcopy
