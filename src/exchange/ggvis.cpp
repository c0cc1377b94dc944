#include "exchange/ggvis.h"
#include "common/zitat.h"

#include "common/prozesssperre.h"
#include "common/textdatei.h"

#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "database/dao.h"
#include "exchange/grafbat_zerlegen.h"

#include <QFile>
#include <array>
#include <string>
#include <string_view>

namespace {

// The prepared insert of one staging table; values are bound as UTF-8 texts.
class Einfüger
{
public:
    Einfüger(Datenbank& db, const char* tabelle, std::initializer_list<const char*> felder) : puffer(felder.size())
    {
        QString sql = QStringLiteral("INSERT INTO ") + Bezeichner(QString::fromLatin1(tabelle)) + QStringLiteral(" (");
        QString werte;
        int i = 0;
        for (const char* f : felder) {
            sql += (i ? QStringLiteral(", ") : QString()) + Bezeichner(QString::fromLatin1(f));
            werte += i ? QStringLiteral(", ?") : QStringLiteral("?");
            ++i;
        }
        a = db.Vorbereiten(sql + QStringLiteral(") VALUES (") + werte + QLatin1Char(')'));
    }
    void Zeile(std::initializer_list<const std::string*> werte)
    {
        int i = 0;
        for (const std::string* s : werte) {
            const std::string_view v = AnsiAlsUtf8(*s, puffer[size_t(i)]);
            a.BindenUtf8(i + 1, v.data(), int(v.size()));
            ++i;
        }
        a.Ausführen();
    }

private:
    Anweisung a;
    std::vector<std::string> puffer;
};

// A staging table in one statement, each field declared as the database layer declares a
// text field (compared case-blind): the same table as created with its first field and the
// others added, without rebuilding the schema once per step.
void TabelleAnlegen(Datenbank& db, const QString& tabelle, const QStringList& felder)
{
    QStringList spalten;
    for (const QString& f : felder)
        spalten << Bezeichner(f) + QStringLiteral(" VARCHAR(%1) COLLATE NOCASE").arg(StandardTextBreite);
    try {
        db.Ausführen(QStringLiteral("CREATE TABLE ") + Bezeichner(tabelle) + QStringLiteral(" (") +
                     spalten.join(QStringLiteral(", ")) + QLatin1Char(')'));
    } catch (const DBFehler&) {
        throw DBFehler(3010, QStringLiteral("Die Tabelle '%1' konnte nicht angelegt werden.").arg(tabelle));
    }
}

// An index under the database layer's name for it ("<table>.<name>").
void IndexAnlegen(Datenbank& db, const QString& tabelle, const QString& feld, const QString& name)
{
    const QString index = tabelle + QLatin1Char('.') + (name.isEmpty() ? feld : name);
    try {
        db.Ausführen(QStringLiteral("CREATE INDEX ") + Bezeichner(index) + QStringLiteral(" ON ") + Bezeichner(tabelle) +
                     QStringLiteral(" (") + Bezeichner(feld) + QLatin1Char(')'));
    } catch (const DBFehler&) {
        throw DBFehler(3010, QStringLiteral("Der Index '%1' der Tabelle '%2' konnte nicht angelegt werden.").arg(name, tabelle));
    }
}

bool BeginntMit(std::string_view s, std::string_view a) { return s.substr(0, a.size()) == a; }

// Joins a;b or a;b;c.
void Verbinden(std::string& ziel, std::initializer_list<const std::string*> teile)
{
    ziel.clear();
    bool erster = true;
    for (const std::string* t : teile) {
        if (!erster)
            ziel.push_back(';');
        ziel += *t;
        erster = false;
    }
}

// The reader's state between lines.
struct Leser
{
    Datenbank& db;
    Einfüger pk, li, te, sch;
    GGVisBezug bezug = GGVisBezug::Standard;
    std::string letzteArt;
    // the remembered text and hatch records
    std::string teNr, teCode, teY, teX, teYX;
    qint64 teZähler = 0;
    std::string schNr, schCode, schAbstand, schWinkel, schTyp;
    qint64 schZähler = 0;
    qint64 schOhnePos = 0;
    // work fields
    std::string kopf, rumpf, f1, f2, f3, f4, f5, nr, verbunden, zähler, rest;

    explicit Leser(Datenbank& d)
        : db(d),
          pk(d, "GGPK", {"PK", "Nr", "EbeneArt", "Y", "X", "YXH", "H"}),
          li(d, "GGLI", {"LI", "PK1", "PK2", "EbeneArt", "Radius", "Richtung"}),
          te(d, "GGTE", {"TE", "TXPos", "EbeneArt", "Y", "X", "YX", "TX"}),
          sch(d, "GGSCH", {"SCH", "SCHPos", "EbeneArt", "Abstand", "Winkel", "Typ", "Y", "X", "YX"})
    {
    }

    void Zeile(std::string_view z)
    {
        if (z.find('*') != std::string_view::npos)
            bezug = GGVisBezugAusZeile(z.data(), qsizetype(z.size()), bezug);
        const std::string_view art = GrafbatArt(z);
        if (art == "  ") {
            Folgezeile(z);
            return;
        }
        if (art == "PK") {
            GrafbatFeld(z, 1, ':', kopf);
            GrafbatFeld(z, 2, ':', rumpf);
            nr = GrafbatElementnummer(kopf, "PK");
            GrafbatFeld(rumpf, 1, ',', f1);
            GrafbatFeld(rumpf, 2, ',', f2);
            GrafbatFeld(rumpf, 3, ',', f3);
            GrafbatFeld(rumpf, 4, ',', f4);
            GrafbatFeld(rumpf, 5, ',', f5);
            Verbinden(verbunden, {&f3, &f4, &f5});
            pk.Zeile({&nr, &f1, &f2, &f3, &f4, &verbunden, &f5});
        } else if (art == "LI") {
            GrafbatFeld(z, 2, ':', rumpf);
            if (!rumpf.empty()) {
                GrafbatFeld(z, 1, ':', kopf);
                nr = GrafbatElementnummer(kopf, "LI");
                GrafbatFeld(rumpf, 1, ',', f1);
                GrafbatFeld(rumpf, 2, ',', f2);
                if (rumpf.find("PK=") != std::string::npos) {
                    f1 = GrafbatFeld(f1, 2, '=');
                    f2 = GrafbatFeld(f2, 2, '=');
                }
                GrafbatFeld(rumpf, 3, ',', f3);
                GrafbatFeld(rumpf, 4, ',', f4);
                GrafbatFeld(rumpf, 5, ',', f5);
                li.Zeile({&nr, &f1, &f2, &f3, &f4, &f5});
            }
        } else if (art == "TE") {
            GrafbatFeld(z, 1, ':', kopf);
            GrafbatFeld(z, 2, ':', rumpf);
            teNr = GrafbatElementnummer(kopf, "TE");
            GrafbatFeld(rumpf, 2, ',', teCode);
            GrafbatFeld(rumpf, 3, ',', teY);
            GrafbatFeld(rumpf, 4, ',', teX);
            Verbinden(teYX, {&teY, &teX});
            teZähler = 0;
        } else if (art == "SCH") {
            GrafbatFeld(z, 1, ':', kopf);
            GrafbatFeld(z, 2, ':', rumpf);
            schNr = GrafbatElementnummer(kopf, "SCH");
            GrafbatFeld(rumpf, 1, ',', schCode);
            GrafbatFeld(rumpf, 3, ',', schAbstand);
            GrafbatFeld(rumpf, 4, ',', schWinkel);
            GrafbatFeld(rumpf, 5, ',', schTyp);
            schZähler = 0;
        }
        letzteArt.assign(art);
    }

    void Folgezeile(std::string_view z)
    {
        if (letzteArt == "TE") {
            GrafbatFeld(z, 1, ':', kopf);
            if (!BeginntMit(kopf, "TX"))
                return;
            // The text runs to the end of the line: a ":" inside it belongs to it.
            GrafbatRest(z, rest);
            zähler = std::to_string(++teZähler);
            te.Zeile({&teNr, &zähler, &teCode, &teY, &teX, &teYX, &rest});
        } else if (letzteArt == "SCH") {
            GrafbatFeld(z, 1, ':', kopf);
            if (!BeginntMit(kopf, "POS"))
                ++schOhnePos;
            GrafbatFeld(z, 2, ':', rumpf);
            GrafbatFeld(rumpf, 1, ',', f1);
            GrafbatFeld(rumpf, 2, ',', f2);
            Verbinden(verbunden, {&f1, &f2});
            zähler = std::to_string(++schZähler);
            sch.Zeile({&schNr, &zähler, &schCode, &schAbstand, &schWinkel, &schTyp, &f1, &f2, &verbunden});
        }
    }
};


}  // namespace

GGVisBezug GGVisBezugAusZeile(const char* zeile, qsizetype länge, GGVisBezug bisher)
{
    const std::string_view z(zeile, size_t(länge));
    if (z.find('*') == std::string_view::npos)
        return bisher;
    struct Marke { std::string_view text; GGVisBezug bezug; };
    static const Marke marken[] = {
        {"* erstellt mit GeografOutWriter", GGVisBezug::KafPlot},
        {"* erstellt mit GeografAlkWriter", GGVisBezug::KafPlot},
        {"* erstellt mit: KafPlot A\xB3", GGVisBezug::KafPlot},
        {"* erstellt mit: Katavo", GGVisBezug::Standard},
    };
    for (const Marke& m : marken)
        if (z.find(m.text) != std::string_view::npos)
            bisher = m.bezug;
    return bisher;
}

QString GGVisFehlertext(const QString& beschreibung)
{
    return QStringLiteral("Fehler: [") + beschreibung +
           QStringLiteral("]Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   ");
}

QString GGVisStagingPfad()
{
    return tempArbeitsverzeichnis + QStringLiteral("tmp_dao_GGVis_") + QString::number(ProzessKennung()) +
           QStringLiteral(".sqlite");
}

QString GGVis(const QString& datei, const QString& stagingPfad)
{
    Sanduhr sanduhr;
    qint64 schOhnePos = 0;
    try {
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("Die Datei '%1' kann nicht geöffnet werden: %2").arg(PfadText(datei), f.errorString());

        // The staging database is this reader's own: the other databases of the program
        // (the NAS working database among them) stay open.
        Datenbank db;
        DAO_NeueDatenbank(db, stagingPfad, true);
        // The staging database is rebuilt from the file on every read and nothing is ever
        // rolled back in it: no journal at all, and the index sorts spill to temporary files,
        // so that memory stays the same for any size of file.
        db.Arbeitsmodus();
        db.Ausführen(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA temp_store = FILE; PRAGMA cache_size = -16384"));
        // The tables in one step: one write of the schema, not one for each.
        {
            Transaktion t(db);
            TabelleAnlegen(db, QStringLiteral("GGPK"), QStringLiteral("PK,Nr,EbeneArt,Y,X,YXH,H").split(QLatin1Char(',')));
            TabelleAnlegen(db, QStringLiteral("GGLI"),
                           QStringLiteral("LI,PK1,PK2,EbeneArt,Radius,Richtung,PK1yx,PK2yx,PK1y,PK1x,PK2y,PK2x").split(QLatin1Char(',')));
            TabelleAnlegen(db, QStringLiteral("GGTE"), QStringLiteral("TE,TXPos,EbeneArt,Y,X,YX,TX").split(QLatin1Char(',')));
            TabelleAnlegen(db, QStringLiteral("GGSCH"),
                           QStringLiteral("SCH,SCHPos,EbeneArt,Abstand,Winkel,Typ,Y,X,YX").split(QLatin1Char(',')));
            t.Bestätigen();
        }

        GGVisBezug bezug;
        {
            Transaktion t(db);
            Leser leser(db);
            if (!RohzeilenLesen(f, [&](std::string_view z) { leser.Zeile(z); }))
                throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht gelesen werden: %2").arg(PfadText(f.fileName()), f.errorString()));
            bezug = leser.bezug;
            schOhnePos = leser.schOhnePos;
            t.Bestätigen();
        }
        f.close();

        // The indexes are built once over the filled tables rather than kept up row by row,
        // in the step that then looks up the end points.
        Transaktion t(db);
        IndexAnlegen(db, QStringLiteral("GGPK"), QStringLiteral("PK"), QString());
        IndexAnlegen(db, QStringLiteral("GGPK"), QStringLiteral("Nr"), QStringLiteral("NR"));
        IndexAnlegen(db, QStringLiteral("GGLI"), QStringLiteral("LI"), QString());

        // The end points: the first point with the key (in the order the index yields
        // equal keys); an end point is only looked up when the start point was found.
        const QString schlüssel = bezug == GGVisBezug::KafPlot ? QStringLiteral("\"Nr\"") : QStringLiteral("\"PK\"");
        db.Ausführen(QStringLiteral("UPDATE \"GGLI\" SET (\"PK1y\", \"PK1x\", \"PK1yx\") = (SELECT \"Y\", \"X\", \"YXH\" "
                                    "FROM \"GGPK\" WHERE %1 = \"GGLI\".\"PK1\" ORDER BY rowid LIMIT 1) "
                                    "WHERE trim(\"PK1\") <> ''")
                         .arg(schlüssel));
        db.Ausführen(QStringLiteral("UPDATE \"GGLI\" SET (\"PK2y\", \"PK2x\", \"PK2yx\") = (SELECT \"Y\", \"X\", \"YXH\" "
                                    "FROM \"GGPK\" WHERE %1 = \"GGLI\".\"PK2\" ORDER BY rowid LIMIT 1) "
                                    "WHERE \"PK1yx\" IS NOT NULL AND trim(\"PK2\") <> ''")
                         .arg(schlüssel));
        t.Bestätigen();
        db.Schließen();
    } catch (const DBFehler& e) {
        return e.beschreibung;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
    if (schOhnePos > 0)
        Meldungen().Zeigen(QStringLiteral("SCH-Fehler: Keine POS zu SCH vorhanden! (%1 Zeilen)").arg(schOhnePos),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    return QString();
}
