#pragma once
// What the NAS file tools share: the output written to a temporary file and renamed when
// complete, and the table of the ids seen.
#include "nasimport/tools/naswerkzeuge.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace naswerkzeuge {

// The object element of a NAS file; empty, with `fehler` saying why, when the file cannot be
// read or holds neither wrapper.
QString NASObjektElement(const QString& pfad, QString* fehler);


// An output file: written beside its target under a temporary name, renamed over the
// target by Übernehmen(); dropped otherwise, so that a failed or cancelled run keeps an
// older output.
class Ausgabedatei
{
public:
    ~Ausgabedatei();
    bool Öffnen(const QString& ziel, QString* fehler);
    bool Schreiben(std::string_view text);
    bool Übernehmen(QString* fehler);
    // mode 0755 (a script)
    bool Ausführbar();
    void Verwerfen();
    const QString& Ziel() const { return ziel_; }

private:
    QString ziel_, temp_;
    std::FILE* f_ = nullptr;
    std::vector<char> puffer_;
    bool fehler_ = false;
};

// The ids seen, in an indexed table of a work database of the tools' own (user-only file in
// the working folder, own connection). The file is deleted with the object.
class IdTabelle
{
public:
    IdTabelle() = default;
    ~IdTabelle();
    IdTabelle(const IdTabelle&) = delete;
    IdTabelle& operator=(const IdTabelle&) = delete;
    // `tabelle` is "XMLMerge" or "XMLIDPrüfung"; `mitObjekt` adds the column `objekt`.
    bool Anlegen(const QString& arbeitsordner, const QString& tabelle, bool mitObjekt, QString* fehler);
    // Adds the key; false when it was there already.
    bool Neu(const std::string& id, std::string_view objekt = {});
    bool Fehler() const { return fehler_; }
    QString FehlerText() const { return fehlerText_; }
    const QString& Pfad() const { return pfad_; }

private:
    bool Vorhanden(const std::string& id);
    bool Nachtragen();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* einfügen_ = nullptr;
    sqlite3_stmt* suchen_ = nullptr;
    // New ids reach the table in sorted batches, which touch each page of its index once
    // rather than once per id; a filter of fixed size answers "never seen" for most new ids
    // without a lookup. Both are bounded, so memory does not grow with the file.
    std::unordered_map<std::string, std::string> neue_;   // id -> object type, not yet in the table
    std::vector<std::uint64_t> filter_;
    QString pfad_;
    bool mitObjekt_ = false;
    bool fehler_ = false;
    QString fehlerText_;
};

// The common end of a pass over the blocks: false, with `e.fehler` set, when the pass failed,
// the id table failed or writing failed; also false after a cancel (no text then).
bool DurchlaufBeendet(bool ok, const IdTabelle& ids, bool schreibfehler, const QString& ausgabe, Ergebnis& e);

// True when both paths name the same existing file (under any name or link).
bool DieselbeDatei(const QString& a, const QString& b);

inline QString Ursache(int fehlernummer) { return QString::fromLocal8Bit(std::strerror(fehlernummer)); }

}  // namespace naswerkzeuge
