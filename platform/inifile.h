#pragma once
// INI profile files: "[section]" header lines and key=value lines, in the
// Windows-1251 code page with CR LF line ends; a file that starts with the
// UTF-8 byte order mark is UTF-8, and keeps its mark when written.
//
// Section and key names match without regard to case; the first of
// duplicate sections or keys wins; a line starting with ";" is a comment and
// a line without "=" is no key. Values are kept exactly as written, blanks
// and quotes included, and read back whole. A value that a line could not
// hold as it is (a line break, a character outside the code page) is stored
// in an escaped form that starts with "\#", so the file keeps one line per
// key and the value reads back exactly. Every read sees the file as it is at
// that moment; every write replaces the file at once, keeping all its other
// lines in their order.

#include <QString>
#include <QStringList>

class WriteFaults;

class IniFile {
public:
    explicit IniFile(QString path);

    // One command's use of the file: read once when the session starts,
    // every read answered from that copy, every write made to the copy and
    // to the file at once. A command that reads or writes several keys
    // opens and decodes the file once instead of once per key.
    class Session {
    public:
        explicit Session(const IniFile &file);
        QString readString(const QString &section, const QString &key, const QString &def) const;
        int readInteger(const QString &section, const QString &key, int def) const;
        void writeString(const QString &section, const QString &key, const QString &value);
        void writeInteger(const QString &section, const QString &key, int value);

    private:
        QString m_path;
        WriteFaults *m_faults = nullptr;
        bool m_readable = false;
        bool m_utf8 = false;   // the file starts with the UTF-8 mark
        QStringList m_lines;
    };

    const QString &path() const { return m_path; }
    // Faults, where a test passes them, are met by the file's writes (see
    // writefaults.h).
    void setWriteFaults(WriteFaults *faults) { m_faults = faults; }

    // The value, or def when the file, the section or the key is missing.
    // A key present with an empty value reads as empty text.
    QString readString(const QString &section, const QString &key, const QString &def) const;

    // The value read as an integer (decimal with an optional sign, or
    // hexadecimal after "$", "0x" or "0X", leading blanks allowed); any other
    // text, and a missing key, give def.
    int readInteger(const QString &section, const QString &key, int def) const;

    // Write the key, creating the file (never its folder) when it is missing.
    // Throws tarm::Error "Unable to write to %s" when the file cannot be
    // written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // The rules behind reading and writing, exposed for tests and fuzzing.
    static bool parseInteger(const QString &text, int &value);
    // In a UTF-8 file only line breaks (and a leading "\#") need escaping.
    static QString storedForm(const QString &value, bool utf8 = false);
    static QString valueOf(const QString &stored);

private:
    QString m_path;
    WriteFaults *m_faults = nullptr;
};
