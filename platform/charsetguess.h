#pragma once
// A guess at a file's encoding from the letters its bytes make, by
// libuchardet, for a file whose bytes and declaration say nothing. The
// library names one encoding and gives no confidence: a name it gives
// that is none of the program's encodings (see encodings.h) is no guess.

#include "platform/encodings.h"

#include <QByteArrayView>

#include <optional>

namespace charsetguess {

// The guess for a sample of the file (its start).
std::optional<textcodec::Encoding> guess(QByteArrayView sample);

} // namespace charsetguess
