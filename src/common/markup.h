#pragma once
// Values cut out of single lines of XML or similar text (no markup parsing), the sums and
// means of delimited number lists, the marking of lower-case letters in NAS identifiers and
// the text of a duration. Pure functions; a piece that does not exist gives ‹› (or 0).
#include <QString>

// Splits the line at tag & ">"; with at least two pieces piece 1, trimmed, with every "</"
// removed (‹<antragsnr> 7</antragsnr>› gives ‹7›; ‹<antragsnr>7 </antragsnr>› gives ‹7 ›).
QString XmlZeilenwert(const QString& zeile, const QString& tag);
// The content of the first element `tag`: the text before the first "</" & tag & ">" (TABs
// removed, trimmed), and of that the part after its last ">", trimmed.
QString XmlTagInhalt(const QString& text, const QString& tag);
// The text between the first ">" and the next "<" (or the end), trimmed; ‹› without ">".
QString XmlErsterElementtext(const QString& zeile);
// The text between the first and the second double quote, trimmed.
QString TextInAnführungszeichen(const QString& text);
// The text after the second "[" up to the next "]", trimmed (the content of a CDATA
// section); ‹› with fewer than two "[".
QString TextInZweiterKlammer(const QString& text);
// After the first occurrence of `name`, the text between the next two double quotes,
// trimmed (‹<x name="abc">› with ‹name› gives ‹abc›); ‹› when the name does not occur.
QString AttributWert(const QString& text, const QString& name);

// Sum of the numeric values of all pieces (non-numeric and empty pieces count 0).
double SummeListe(const QString& liste, const QString& trenner);
// That sum divided by the number of pieces, empty pieces included; 0 for an empty list.
double MittelwertListe(const QString& liste, const QString& trenner);
// The sum as a whole-number text (halves away from zero); "0" for an empty list.
QString SummeText(const QString& liste, const QString& trenner);
// The mean of the pieces greater than 0 as a whole-number text; "0" when there is none.
QString MittelwertPositivText(const QString& liste, const QString& trenner);

// For the NAS identifier elements ("gml:id", "istGebucht", "zeigtAuf", ...): the value with
// "'" after every lower-case letter, so that identifiers differing only in letter case
// stay distinct (‹DEabC› gives ‹DEa'b'C›); for all other element names the value itself.
QString NasIdKleinbuchstabenMarkieren(const QString& wert, const QString& elementname);

// A short duration: ‹42sec› below a minute, ‹5min› below an hour, ‹1h05min› below 100 hours
// (hours beyond 24 counted on: ‹25h00min›), ‹100h› from 100 hours on. `format` is the time
// pattern of the fields ("hh:nn:ss"; "mm" stands for minutes). Negative durations count 0.
QString ZeitdauerText(int sekunden, const QString& format = QStringLiteral("hh:nn:ss"));
