#pragma once
// The style sheet file of the worked example: the settings the dialog test
// picks and types, and the blocks the generator's test gives, make it.

#include <QByteArray>

namespace workedexample {

inline const QByteArray kFile =
    "BODY { font-family:Verdana, Arial, Helvetica, sans-serif; font-size:12px;\r\n"
    "font-style:normal; line-height:normal;color:#000000;\r\n"
    "text-decoration:none}\r\n"
    "A { font-family:Arial, Helvetica, sans-serif; font-size:10px;\r\n"
    "font-style:normal; line-height:14px;color:#0000FF;\r\n"
    "text-decoration:underline}\r\n"
    "A:visited { font-family:Arial, Helvetica, sans-serif; font-size:10px;\r\n"
    "font-style:italic; line-height:normal;color:#800080;\r\n"
    "text-decoration:underline}\r\n"
    "A:active { font-family:Arial, Helvetica, sans-serif; font-size:small;\r\n"
    "font-style:normal; line-height:normal;color:#FF0000;\r\n"
    "text-decoration:line-through}\r\n"
    "A:hover { font-family:Georgia, Times New Roman, Times, serif; font-size:x-large;\r\n"
    "font-style:oblique; line-height:20px;color:#FF6600;\r\n"
    "text-decoration:}\r\n";

} // namespace workedexample
