#pragma once
// Reading GRAFBAT lines: the class of a line, its kind, head, body and fields. The field
// rule is the program's `TextFeld`: TABs removed, blanks cut at both ends, a missing field
// empty. The byte forms work on the Windows-1252 bytes of a line (every separator is
// ASCII, so a byte is a character) and are what the readers of large files use; the text
// forms answer the same for a QString line.
#include <QString>
#include <string>
#include <string_view>

enum class GrafbatKlasse { Leer, Kommentar, Typ, Parameter, Satz, Folge, Attribut, Unbekannt };

GrafbatKlasse GrafbatZeilenklasse(std::string_view zeile);
GrafbatKlasse GrafbatZeilenklasse(const QString& zeile);

// The kind: the first three characters when they are "SCH", else the first two, as they
// stand ("  " for a continuation line).
std::string_view GrafbatArt(std::string_view zeile);
QString GrafbatArt(const QString& zeile);

// Field n (1-based) of `text` at `trenner` by the TextFeld rule, into `ziel`.
void GrafbatFeld(std::string_view text, int n, char trenner, std::string& ziel);
std::string GrafbatFeld(std::string_view text, int n, char trenner);

// The head: field 1 at ":"; the body: field 2 at ":" (it ends at a second ":").
inline std::string GrafbatKopf(std::string_view zeile) { return GrafbatFeld(zeile, 1, ':'); }
inline std::string GrafbatRumpf(std::string_view zeile) { return GrafbatFeld(zeile, 2, ':'); }
// Everything after the first ":" by the same rule (the text of a text line, which may hold
// ":" itself); empty without a ":".
void GrafbatRest(std::string_view zeile, std::string& ziel);

// The element number: the head with every occurrence of the kind removed ("PK12" gives "12").
std::string GrafbatElementnummer(std::string_view kopf, std::string_view art);

// Text forms.
QString GrafbatKopf(const QString& zeile);
QString GrafbatRumpf(const QString& zeile);
QString GrafbatRest(const QString& zeile);
QString GrafbatFeld(const QString& rumpf, int n);
