#pragma once
// Qt's texts in the messages of failed expectations, as text: GoogleTest would print a QString
// or QChar as the bytes of its object ("2-byte object <44-00>") and a QByteArray as a list of
// characters. Every test program includes this header before its first line (tests/CMakeLists.txt).
//
// A QString is printed in quotes as UTF-8; quote, backslash and control characters are
// escaped (\n, \r, \t, \u{..}), so that a difference in line ends or blanks shows. A QByteArray
// is printed byte by byte, every other byte outside printable ASCII as \xNN: where a test
// compares bytes, their code page is what it is about.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <ostream>
#include <string>

namespace qtdruck {

inline void Zeichen(char32_t c, std::string& aus)
{
    switch (c) {
    case U'"': aus += "\\\""; return;
    case U'\\': aus += "\\\\"; return;
    case U'\n': aus += "\\n"; return;
    case U'\r': aus += "\\r"; return;
    case U'\t': aus += "\\t"; return;
    default: break;
    }
    // control characters (C0, DEL, C1) and lone surrogates by their number
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0xd800 && c < 0xe000)) {
        char zahl[16];
        std::snprintf(zahl, sizeof zahl, "\\u{%x}", unsigned(c));
        aus += zahl;
        return;
    }
    aus += QString::fromUcs4(&c, 1).toStdString();
}

inline std::string Text(const QString& s)
{
    std::string aus = "\"";
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        Zeichen(c, aus);
    }
    return aus + '"';
}

}  // namespace qtdruck

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& s, std::ostream* os) { *os << qtdruck::Text(s); }

inline void PrintTo(QChar c, std::ostream* os) { *os << qtdruck::Text(QString(c)); }

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << qtdruck::Text(l[i]);
    *os << '}';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    std::string aus = "\"";
    for (const char z : b) {
        const unsigned char c = static_cast<unsigned char>(z);
        if (c == '"' || c == '\\') {
            aus += '\\';
            aus += char(c);
        } else if (c == '\n' || c == '\r' || c == '\t') {
            aus += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else if (c >= 0x20 && c < 0x7f) {
            aus += char(c);
        } else {
            char zahl[8];
            std::snprintf(zahl, sizeof zahl, "\\x%02X", unsigned(c));
            aus += zahl;
        }
    }
    *os << aus << '"';
}

QT_END_NAMESPACE
