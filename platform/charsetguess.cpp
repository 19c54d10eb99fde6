/*
 * Runs the whole sample through a detector made for this call and turns the name it reports into
 * one of the program's encodings, or nothing.
 */
#include "platform/charsetguess.h"

#include <uchardet.h>

#include <memory>

namespace charsetguess {

std::optional<textcodec::Encoding> guess(QByteArrayView sample)
{
    // uchardet_t is itself a pointer, hence remove_pointer; the deleter frees the detector on each
    // return below.
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                           uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return std::nullopt;
    // Must come before the name is asked for: the detector settles its answer at the end of the
    // data.
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    if (!name || !*name)
        return std::nullopt;
    const std::optional<textcodec::Encoding> encoding = textcodec::fromName(QString::fromLatin1(name));
    // ASCII says nothing, and a UTF the library names is no mark-less file
    // the program reads.
    if (!encoding || !textcodec::asciiCompatible(*encoding) || *encoding == textcodec::Encoding::Utf8
        || QLatin1String(name).compare(QLatin1String("ascii"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return encoding;
}

} // namespace charsetguess
