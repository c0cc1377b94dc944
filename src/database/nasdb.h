#pragma once
// The node file (config/ALKIS_Knoten.dat) and the NAS working database built from it.
//
// Node file grammar. Windows-1252 text, one entry per line (CR LF or LF). Every line is
// prepared alike before it is looked at: all TAB characters removed, then leading and
// trailing blanks. Line kinds, recognised in this order:
//   - empty, or first character "*": comment, ignored;
//   - "XMLBaumTree =..." (exactly one blank before "="): the candidates for the element
//     that wraps each object in a data file, qualified names separated by ";";
//   - "XMLBaum =...": the element path from the document root down to the wrappers; the
//     word "TypName" right after a "/" stands for the root element's namespace prefix;
//   - "<" + feature type name: starts the entry of one feature type (the table);
//   - path "=" type code: one value of the objects of the current type. The path is
//     relative to the object ("/" between elements, "@" before an attribute):
//       * a path containing "@gml:id" is the object's identifier (key field `id`);
//       * element "@xlink:href@" column, e.g. "zeigtAuf@xlink:href@AX_LagebezeichnungMitHausnummer":
//         a reference, stored in the link table <Type>_<element>#<column>;
//       * anything else is a plain field whose column is named by the path text itself.
//     The type code is the DAO field type number (10 Text, 12 Memo, 4 Long, 8 Date ...).
// Only a line starting with exactly "XMLBaum =" / "XMLBaumTree =" is a path line for the
// reader; the database builder skips every line that begins with "XMLBaum".
//
// The working database: one table per table line, first field `id` (Text, default width)
// with a primary unique index `id`; one field per plain field line (named by the path,
// of the line's type); one link table per reference line with the fields `id` (index `id`,
// neither primary nor unique) and the column name.
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <vector>

// One field line of a feature type, in file order.
struct KnotenFeld
{
    enum class Art { Feld, Id, Verweis };
    QString zeile;            // the prepared line
    QString pfad;             // text before the first "=", trimmed (the reader's path)
    QString typText;          // text after the first "=", trimmed
    int typ = 0;              // the type code; valid only when typGültig
    bool typGültig = false;
    Art art = Art::Feld;
    QString verweisElement;   // reference: the text before the first "@"
    QString verweisSpalte;    // reference: the third "@"-separated part of the path
    int zeilenNummer = 0;     // 1-based line in the file
    bool fürDatenbank = true; // false for lines the database builder skips ("XMLBaum..." without
                              // the exact path-line form, which the reader takes as a field path)
};

struct KnotenTabelle
{
    QString name;                      // feature type, as written after "<" (trimmed)
    std::vector<KnotenFeld> felder;    // every field line of the type, "@gml:id" and references included
};

struct KnotenDatei
{
    bool vorhanden = false;            // the file existed and was read
    QStringList wrapperKandidaten;     // "XMLBaumTree =" values split at ";" (trimmed), in order
    QString objektPfadRoh;             // "XMLBaum =" value, trimmed (last one wins)
    std::vector<KnotenTabelle> tabellen;   // in file order; a type written twice appears twice
};

// The line preparation: TABs removed, blanks trimmed.
QString KnotenZeileVorbereiten(const QString& zeile);
// Reads and classifies the node file (no database work, no messages).
KnotenDatei KnotenDateiLesen(const QString& pfad);
// The object path of the reader: objektPfadRoh + "/" + wrapper, every "/TypName" replaced
// by "/" + the root prefix (colon included, may be empty), "/" appended, all blanks
// removed and every "//" made "/". Example: "/TypNameAX_Bestandsdatenauszug", wrapper
// "gml:featureMember", empty prefix -> "/AX_Bestandsdatenauszug/gml:featureMember/".
QString KnotenObjektPfad(const QString& objektPfadRoh, const QString& wrapper, const QString& wurzelPräfix);
// Name of the link table of a reference line of `tabelle`:
// tabelle + "_" + element + "#" + column. Empty when the line is no reference line.
QString VerknüpfungsTabellenName(const QString& tabelle, const KnotenFeld& feld);

// Builds the working database at `datenbankPfad` from the node file: an existing file is
// deleted, every database of the program is closed first (DAO_NeueDatenbank), the tables,
// fields, link tables and indexes are created, and the database is closed again (the
// caller reopens it, e.g. `ALKISDatenbank = Datenbank::Öffnen(pfad)`).
// True when the node file existed and was read to its end (single failing lines are
// reported and skipped); false when the node file is missing (message "ERR: Knotendatei
// ... nicht vorhanden!"; the new empty database stays). Remarks go to the DAO protocol
// sink (DAOProtokollSetzen). Throws DBFehler only when the database file itself cannot be
// created.
// With `indexeSpäter` the `id` indexes are not created but listed there, for a caller that
// fills the tables first (building an index once is much faster than keeping it up to date
// row by row); it creates them with DAO_CreateDBIndexe.
struct NasIndex
{
    QString tabelle;
    bool primär = true;   // feature table: primary and unique; link table: plain
};
// A name for a working database of this process: "_tmpDAOdbFile" + time stamp + "_" +
// process id, from the process's second name on followed by "_" and a running number,
// + ".sqlite". No two names that one process is given are the same, in whatever folder
// and second they are asked for, so that a name held by one part of the program never
// names the file of another. No file is made.
QString NasDatenbankName();
// A name for a new working database in `ordner` (as NasDatenbankName, another number while
// the name is taken) that no other running instance can choose: the file is created empty,
// for this instance alone, before the name is returned. An existing file is never touched.
QString NasDatenbankNameReservieren(const QString& ordner);

bool DAO_CreateDB(Datenbank& db, const QString& datenbankPfad, const QString& knotenDateiPfad,
                  std::vector<NasIndex>* indexeSpäter = nullptr);
// Creates the listed `id` indexes that do not exist yet; a failure goes to the protocol as
// ", DAO_CreateIndex: <table> Indexfehler...". A unique index fails on doubled values.
void DAO_CreateDBIndexe(Datenbank& db, const std::vector<NasIndex>& indexe);
