#pragma once
// Small operations of the NAS window that other parts reach: the point list of a NAS line
// geometry, an attribute by name, a digit checksum, writing a text line by line, the index
// of a list entry, and where a delivery's protocol goes.
#include <QString>
#include <QStringList>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

// An odd count of numbers leaves the last one without its partner.
class PosUmringFehler : public std::runtime_error
{
public:
    explicit PosUmringFehler(const std::string& bisher)
        : std::runtime_error("Index außerhalb des gültigen Bereichs"), bisher(bisher) {}
    std::string bisher;   // the points built so far, each preceded by ";"
};

// "x1 y1 x2 y2 ..." -> "x1 y1;x2 y2;...": runs of blanks count as one, numbers keep their
// text, a point equal to the one just before it is dropped. Throws PosUmringFehler for an
// odd count of numbers (a leading or trailing blank counts as an empty number).
std::string posUmring(std::string_view ring);
// The QString form; the argument is replaced by the result, as callers expect.
QString posUmring(QString& ring);

// The first attribute whose name equals `name` without regard to case; empty when none.
pugi::xml_attribute GetNodeAttributeByName(const pugi::xml_node& node, const QString& name);

// The running byte sum (mod 256) of the text's Windows-1252 bytes, each sum written as a
// decimal number: "abc" -> "9719538".
QString Prüfsumme(const QString& text);

// Writes the text's CR LF lines, each followed by CR LF, into `datei`, replacing it.
// The file is written beside the target first and renamed over it. Errors throw.
void TextInDateiSchreiben(const QString& text, const QString& datei);

// The index of the first entry equal to `text` (exact); 0 when none.
int ListenIndexSuchen(const QStringList& liste, const QString& text);

// The protocol of `datei` in the working folder `arbeitsordner` (ending in "/"): its name as
// shown ("M\\xFCller.xml.prn" for a name that is no text) with ".prn". Where the import's
// protocol goes when nothing can be written beside the delivery.
QString ProtokollImArbeitsordner(const QString& datei, const QString& arbeitsordner);

// The protocol of the NAS window's data file (ImportDatei): beside it ("<datei>.prn"), or for a
// file read through its descriptor (its name is no text), which takes nothing beside it, in
// the working folder as the import placed it.
QString NasProtokollDatei();
