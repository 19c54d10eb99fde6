#pragma once
// The catalogue of script actions behind the list of the actions dialog:
// for each entry its title and description, the action files that fill the
// three code boxes, and the sample page that shows the action at work.
// Row N of the list is entry N.

#include <QString>

namespace catalogue {

struct Action {
    QString caption;      // the group box title while the entry is shown
    QString description;
    // Action file names under actions/; empty where the entry has no code
    // for that place in a page.
    QString headCode;     // between <head> and </head>
    QString bodyTagCode;  // inside the <body> tag
    QString bodyCode;     // between <body> and </body>
    QString samplePage;   // under actions/Samples/
};

inline constexpr int actionCount = 19;

// The entry of a list row, 0 to actionCount - 1.
const Action &action(int index);

} // namespace catalogue
