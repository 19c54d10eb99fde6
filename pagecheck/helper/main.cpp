// tarm-pagecheck: checks the page read from standard input (UTF-8) with
// HTML Tidy and writes Tidy's messages to standard output, one a line:
//
//   LEVEL \t LINE \t COLUMN \t KEY \t ARGUMENTS \t TEXT
//
// LEVEL is W (warning) or E (error); COLUMN counts code points from 1;
// KEY is Tidy's name for the message ("MISSING_ENDTAG_FOR"); ARGUMENTS
// are the message's string arguments separated by \x1f; TEXT is Tidy's
// English. Tabs and line breaks in them are written as blanks.
//
// The program runs it as a process of its own: Tidy crashes on some pages
// and runs for minutes on others, and only a process can be killed.
// Plain C and C++ on purpose: no Qt, so it starts in a few milliseconds.

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string cleaned(const char *text)
{
    std::string out = text ? text : "";
    for (char &c : out)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\x1f')
            c = ' ';
    return out;
}

Bool TIDY_CALL onMessage(TidyMessage message)
{
    const TidyReportLevel level = tidyGetMessageLevel(message);
    char mark = 0;
    if (level == TidyWarning || level == TidyAccess)
        mark = 'W';
    else if (level == TidyError || level == TidyBadDocument || level == TidyFatal)
        mark = 'E';
    if (!mark || tidyGetMessageLine(message) <= 0)
        return no;
    std::string arguments;
    TidyIterator it = tidyGetMessageArguments(message);
    while (it) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
        if (!arguments.empty())
            arguments += '\x1f';
        if (tidyGetArgType(message, &argument) == tidyFormatType_STRING)
            arguments += cleaned(tidyGetArgValueString(message, &argument));
    }
    std::printf("%c\t%d\t%d\t%s\t%s\t%s\n", mark, tidyGetMessageLine(message), tidyGetMessageColumn(message),
                cleaned(tidyGetMessageKey(message)).c_str(), arguments.c_str(),
                cleaned(tidyGetMessage(message)).c_str());
    // Handled here: Tidy prints nothing of its own.
    return no;
}

} // namespace

int main()
{
    // Each message goes out as it is found: the first ones show while Tidy
    // reads on through a big page.
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);
    std::vector<unsigned char> page;
    unsigned char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        page.insert(page.end(), chunk, chunk + n);

    TidyDoc doc = tidyCreate();
    tidySetMessageCallback(doc, onMessage);
    tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
    tidyOptSetValue(doc, TidyOutCharEncoding, "utf8");
    // Columns in code points, one for a tab too, as the program counts.
    tidyOptSetInt(doc, TidyTabSize, 1);
    // <my-widget> is an author's own element, not a mistake.
    tidyOptSetValue(doc, TidyUseCustomTags, "blocklevel");
    tidyOptSetInt(doc, TidyShowErrors, 1000000);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    // The buffer, not a string: a NUL in the page would end a string.
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, page.data(), unsigned(page.size()));
    const int status = tidyParseBuffer(doc, &input);
    if (status >= 0)
        tidyRunDiagnostics(doc);
    std::fflush(stdout);
    tidyBufDetach(&input);
    tidyRelease(doc);
    return status < 0 ? 1 : 0;
}
