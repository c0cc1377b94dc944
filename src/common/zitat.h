#pragma once
// A text from outside (a value of a delivery, an identifier) as a message or a protocol line
// shows it. Such a text can be megabytes long and can hold control characters: written as it
// stands, one refused value makes a protocol of many megabytes, and a terminal that shows the
// protocol carries out the escape sequences of the delivery. Here it is cut to one line and
// every character that a screen would not show as itself (controls, format characters, line
// and paragraph separators, halves of a character) is written as the XML character reference
// a delivery spells it with ("&#x1B;"), so that the user can find it there.
//
// The escape's own introducer is escaped as well, so that one shown text stands for one text:
// "&" is always written "&amp;" (a text holding the six characters "&#x1B;" is shown as
// "&amp;#x1B;", one holding ESC as "&#x1B;"). In a name, "\xFC" stands for a byte that is no
// part of a UTF-8 character, and a backslash of the name itself is written twice ("\\").
// Every other character stands for itself.
#include <QByteArray>
#include <QString>
#include <QStringView>

// Characters of a quoted value at most (its references counted in full, a character beyond
// the 16-bit range as two).
inline constexpr qsizetype kZitatLänge = 80;

// The text as a protocol shows it: escaped and at most `länge` characters long, cut before
// a reference rather than inside it. Nothing marks a cut here (*ganz tells whether all of it
// fit); see Zitat for that.
QString ProtokollText(QStringView text, qsizetype länge = kZitatLänge, bool* ganz = nullptr);

// The text in double quotes, escaped: ‹"412000.900x"›. A text that does not fit
// `länge` characters is cut and says so with its length in characters:
// ‹"41&#x1B;[31mXXXX…XX"... (10485772 Zeichen, gekürzt)›.
QString Zitat(QStringView text, qsizetype länge = kZitatLänge);

// A text from outside inside a message's own sentence, unquoted (a service's name, its
// exception text, a reference system): escaped as ProtokollText, and a text that does not fit
// `länge` characters says its cut in words after the part shown, as NamensText does:
// ‹Dienst mit langem Namen…… (412 Zeichen, gekürzt)›.
QString SatzText(QStringView text, qsizetype länge = kZitatLänge);

// A file name or path as the system gives it: bytes, which need not be UTF-8 (an archive made
// on Windows unpacks Latin-1 names). It is shown as Zitat and ProtokollText show a text, and
// every byte that is no part of a UTF-8 character is written as "\xFC", so that the user sees
// which name is meant and where it differs from text. A path is longer than a value: the
// bound is larger. A name that does not fit is cut in its middle, its last part (the file)
// whole where it fits, and the cut is said in words between the two parts shown:
// ‹/daten/lan… (5000 Zeichen, in der Mitte gekürzt) …ge/Flurkarte.xml›, quoted
// ‹"/daten/lan"... (5000 Zeichen, in der Mitte gekürzt) ..."ge/Flurkarte.xml"›; a "…" of the
// name itself is no cut.
inline constexpr qsizetype kNamensLänge = 1024;
QString NamensText(const QByteArray& name, qsizetype länge = kNamensLänge);
QString NamensZitat(const QByteArray& name, qsizetype länge = kNamensLänge);

// A path the program holds as text (Qt's file names), shown by the bytes it names
// (QFile::encodeName) as NamensText and NamensZitat show them.
QString PfadText(const QString& pfad, qsizetype länge = kNamensLänge);
QString PfadZitat(const QString& pfad, qsizetype länge = kNamensLänge);

// The last guard of every text the program writes to a terminal, an error file, a protocol,
// a log or a box, behind the escape of each name and value: every control and bidi character
// (C0 and C1 controls, DEL, the directional marks, embeddings, overrides and isolates, the
// line and paragraph separators) is written as its reference ("&#x1B;"), so that a text that
// missed its escape can never move a terminal's cursor, change its title or reverse the rest
// of a line. The text's own line breaks stay: a line feed, and a carriage return before one.
// Nothing else changes: "&" is not escaped again, so an escaped text passes as it is.
QString AusgabeText(const QString& text);
