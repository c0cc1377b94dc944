#pragma once
// Code-list catalogues: text files in the config folder beside the program, one entry per
// line, fields separated by "=" (read as with `TextFeld`: TABs removed, the n-th piece,
// blanks trimmed). The NAS import, the ALKIS compilation and the GEOgraf export translate
// codes through them:
//
//   ALKIS_GG.dat               kind=number=GEOgraf code=object type ("0000": every type)
//                              -> ALKISPAZuordnung
//   ALKIS_EPSG.dat             system name=value                     -> ZuordnungWert
//   ALKIS_Werteart.dat         object type = attribute = code = text -> ZuordWerteArt,
//                                                                       ZuordnungWerteNaArt
//   ALKIS_Nutzungsart.dat      Nutzungsart = key1 = key2 = key3 = ... -> ZuordnungWerteNaArt
//   ALKIS_ObjektartKennung.dat object type = object kind code        -> ZuordnungWerteNaArt
//   ALKIS_Amtsgerichte.dat     court code=court name                 -> ZuordnungDat
//
// The lookups take the catalogue's whole text. Lines end in CR LF (a lone LF is taken as a
// line end too). ALKISPAZuordnung, ZuordnungWert and ZuordnungDat skip every line holding
// "*" anywhere (a comment); ZuordWerteArt and ZuordnungWerteNaArt search the text as a whole
// and find their key as written text, so the lines they search write the delimiter with
// one blank on each side (‹AX_Person = anrede = 1000 = Frau›).
//
// A lookup that meets bad input shows "Err: " with the description and its own ending in
// a message box (title "Katavo") and answers with what it has (usually ‹›).
#include <QString>
#include <QStringList>

// The path of a catalogue file in the config folder beside the program.
QString KatalogPfad(const QString& dateiname);
// The whole catalogue file as text (Windows-1252, line ends as stored); ‹› when the file is
// missing or unreadable. A file is read once and kept; a changed file is read anew.
QString KatalogText(const QString& pfad);
// The lines of a catalogue file (split at CR LF or LF), kept like its text.
QStringList KatalogZeilen(const QString& pfad);
// Forgets every kept catalogue.
void KatalogCacheLeeren();

// The GEOgraf code (column 3) of the first line, in file order, whose column 1 equals `art`
// exactly, whose column 2 read as a number equals `nummer` and whose column 4 equals
// `objektart` or "0000". "0000.0000" when lines were examined and none matched; ‹› when the
// text holds no line that is examined (empty, or comments only).
QString ALKISPAZuordnung(const QString& art, int nummer, const QString& trenner, const QString& objektart,
                         const QString& katalog);
// The line itself that ALKISPAZuordnung takes its code from, as the text holds it, and its
// 1-based number among the text's lines in *nummerZeile; ‹› and 0 when no line matches.
QString ALKISPAZeile(const QString& art, int nummer, const QString& trenner, const QString& objektart,
                     const QString& katalog, int* nummerZeile = nullptr);

// Column `ergebnisSpalte` (trimmed) of the first line whose column `schlüsselSpalte` is not
// empty and occurs in `schlüssel` (case-sensitive substring; ‹UTM33› is found for
// ‹urn:adv:crs:ETRS89_UTM33›); ‹› when none.
QString ZuordnungWert(int schlüsselSpalte, const QString& schlüssel, const QString& trenner, int ergebnisSpalte,
                      const QString& katalog);

// The entries ‹code = text› after each occurrence of `kopf` (‹AX_Person = anrede›), joined
// by ";"; ‹› when the header does not occur. The lines of one header must stand one after
// another: a foreign line between them is taken in place of the last entry.
QString ZuordWerteArt(const QString& kopf, const QString& katalog);

// Looks a code such as ‹AX_Bodenschaetzung;bodenart;1200› up: blanks removed, each ";"
// becomes " " & trenner & " ", blank runs collapsed, trimmed (‹AX_Bodenschaetzung =
// bodenart = 1200›); its first occurrence in the text is taken and the columns of the
// ";"-separated list `spalten` (counted from the found key) are returned joined by ";".
// A code ‹type;attribute;a|b› holds two codes: the columns of b's line follow, each after
// " / ". ‹› when nothing is found. An occurrence counts only where it is not part of a
// longer word or code (‹... = 12› is not found in the line of ‹... = 1200›).
QString ZuordnungWerteNaArt(const QString& code, const QString& spalten, const QString& trenner,
                            const QString& katalog);

// The result columns (";"-separated) of the first line whose listed columns equal the
// listed values exactly (both ";"-separated, position by position), joined by ";"; ‹› when
// none. Fewer columns than values is bad input: message and ‹›.
QString ZuordnungDat(const QString& werte, const QString& spalten, const QString& ergebnisSpalten,
                     const QString& trenner, const QString& katalog);
// The same with the callers' unused third argument.
QString ZuordnungDat(const QString& werte, const QString& spalten, const QString& ungenutzt,
                     const QString& ergebnisSpalten, const QString& trenner, const QString& katalog);
