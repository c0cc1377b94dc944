#pragma once
// Reading staged values without a QString for each: the UTF-8 bytes of a column, numbers
// from them, and the small per-run caches of layer names and object codes.
#include "database/dao.h"
#include "exchange/dxf/dxfbytes.h"

#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The UTF-8 bytes of column `i` of the current row (empty for NULL); valid until the next step.
std::string_view DXFRoh(const Anweisung& a, int i);

// A staged field as a number, as DXFZahl reads it: the whole text must be one; otherwise
// the record named by `satz()` fails.
template <class Satz>
double DXFZahlRoh(std::string_view text, const char* feld, Satz satz);
bool DXFZahlSchnell(std::string_view text, double* wert);
double DXFZahlLangsam(std::string_view text, const char* feld, const QString& satz);

template <class Satz>
double DXFZahlRoh(std::string_view text, const char* feld, Satz satz)
{
    double w = 0;
    if (DXFZahlSchnell(text, &w))
        return w;
    return DXFZahlLangsam(text, feld, satz());
}

// A name from UTF-8 bytes in the file's form (see DXFName); ASCII without control
// characters stands as it is.
void DXFNameAusUtf8(DXFName& name, std::string_view utf8, bool layer = false);

// Ebene and Art of an object code, and the file form of a layer name, remembered by the
// staged text (a run meets few distinct ones).
class DXFCodes
{
public:
    std::pair<int, int> EbeneArt(std::string_view code);
    const DXFName& Layer(std::string_view name);

private:
    std::vector<std::pair<std::string, std::pair<int, int>>> codes;
    std::vector<std::pair<std::string, DXFName>> layer;
};
