// The mapping script ALKIS_Zuordnung.dat: reading and executing its SQL, ADD, CHG and DEL
// lines on the working database.
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/codepage.h"
#include "common/text.h"
#include "nasimport/rohtabelle.h"

#include <QFile>
#include <algorithm>

using namespace zusammenstellung;

QString ZuordnungsSkriptLesen(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = datei.readAll();
    // The file is Windows-1252; a file that an editor saved as UTF-8 (and that holds more
    // than ASCII) is taken as UTF-8, so that its umlauts stay the column names they are.
    bool nurAscii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            nurAscii = false;
            break;
        }
    QString text = (!nurAscii && IstUtf8(bytes)) ? QString::fromUtf8(bytes) : VonAnsi(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // A line ends at CR LF or at a CR alone; a LF alone stays inside the line.
    QString skript;
    // TABs are removed from each line as it comes (the script before holds none), and
    // whether the script is still blanks only is kept, not found again in it for every line.
    bool nurLeerzeichen = true;
    auto zeileNehmen = [&](QString zeile) {
        if (zeile.startsWith(QLatin1Char('*')))
            return;
        zeile.remove(QLatin1Char('\t'));
        if (nurLeerzeichen) {
            skript = zeile;
            nurLeerzeichen = std::all_of(zeile.cbegin(), zeile.cend(), [](QChar c) { return c == QLatin1Char(' '); });
        } else {
            skript += QStringLiteral("\r\n");
            skript += zeile;
        }
    };
    const qsizetype n = text.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype cr = text.indexOf(QLatin1Char('\r'), start);
        if (cr < 0)
            cr = n;
        zeileNehmen(text.mid(start, cr - start));
        start = cr + 1;
        if (start < n && text[start] == QLatin1Char('\n'))
            ++start;
    }
    return skript;
}

namespace zusammenstellung {

namespace {

bool RohtabelleTemporär(Datenbank& db)
{
    return db.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ?1 "
                                        "COLLATE NOCASE"),
                         {Wert(ALKISTabellenName)})
               .Ganzzahl() > 0;
}

// A field of table Alkis, also while its rows are still the temporary ones of the
// reorganisation (with the declarations the database layer gives these two types).
void FeldAnlegen(Datenbank& db, const QString& feld, int typ)
{
    if (!RohtabelleTemporär(db)) {
        DAO_CreateField(db, ALKISTabellenName, feld, typ, 0);
        return;
    }
    try {
        db.Ausführen(QStringLiteral("ALTER TABLE temp.%1 ADD COLUMN %2 %3")
                         .arg(Bezeichner(ALKISTabellenName), Bezeichner(feld),
                              typ == dbMemo ? QStringLiteral("LONGTEXT COLLATE NOCASE")
                                            : QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(StandardTextBreite)));
    } catch (const DBFehler&) {
    }
    Ereignisse();
}

}  // namespace

void RohtabelleBehalten(Datenbank& db)
{
    struct Freigeben
    {
        Datenbank& db;
        ~Freigeben() { RohtabelleFreigeben(db); }
    } freigeben{db};
    RohtabelleFestschreiben(db);
    if (!RohtabelleTemporär(db))
        return;
    // The script kept the reorganisation's rows as its table: they move into the file,
    // with their columns, declarations and row numbers. A table of that name the script
    // made beside them could not have been made while they stood in the file.
    const QString tab = Bezeichner(ALKISTabellenName);
    const QString schema = db.Einzelwert(QStringLiteral("SELECT sql FROM sqlite_temp_master WHERE type = 'table' AND "
                                                        "name = ?1 COLLATE NOCASE"),
                                         {Wert(ALKISTabellenName)})
                               .Text();
    QStringList spalten;
    {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'temp')"));
        a.Binden(1, ALKISTabellenName);
        while (a.Schritt())
            spalten << Bezeichner(a.Text(0));
    }
    Transaktion t(db);
    db.Ausführen(QStringLiteral("DROP TABLE IF EXISTS main.") + tab);
    db.Ausführen(QStringLiteral("CREATE TABLE main.") + schema.mid(13).trimmed());
    db.Ausführen(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT rowid, %2 FROM temp.%1 ORDER BY rowid")
                     .arg(tab, spalten.join(QLatin1String(", "))));
    db.Ausführen(QStringLiteral("DROP TABLE temp.") + tab);
    t.Bestätigen();
}

void ZuordnungsSkriptAusführen(Datenbank& db, const QString& skript)
{
    auto& f = ZusammenstellungFenster();
    Marken& m = LaufMarken();
    const QStringList zeilen = skript.split(QStringLiteral("\r\n"));
    Balken1(0, static_cast<int>(zeilen.size()) - 1);
    Balken2(4);
    f.LstProtokoll.clear();
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString& zeile = zeilen[i];
        m.zähler = i;
        Balken1(static_cast<int>(i));
        if (i % 10 == 0)
            Ereignisse();
        if (!zeile.isEmpty())
            f.LstProtokoll << Uhrzeit() + QStringLiteral(", Zeile Zuordnung: ") + zeile;
        m.stufe = QStringLiteral("41");
        const QString befehl = zeile.left(3);
        Versuch([&] {
            if (befehl == QLatin1String("ADD") || befehl == QLatin1String("CHG") || befehl == QLatin1String("DEL"))
                RohtabelleFestschreiben(db);
            if (befehl == QLatin1String("SQL")) {
                const QString sql = TrimZeichen(zeile.mid(3), QStringLiteral(" "));
                // Reading the reorganisation's rows (and dropping them) works on them in
                // memory; anything else needs them as a table.
                if (RohtabelleBrauchtTabelle(db, sql))
                    RohtabelleFestschreiben(db);
                db.Ausführen(sql);
                m.stufe = QStringLiteral("42");
            } else if (befehl == QLatin1String("ADD")) {
                const QString feld = TextFeld(zeile, 2, QStringLiteral(" "));
                const QString typ = TextFeld(zeile, 3, QStringLiteral(" "));
                if (!feld.isEmpty() && !DAO_FieldExists(db, ALKISTabellenName, feld)) {
                    if (typ == QLatin1String("dbText"))
                        FeldAnlegen(db, feld, dbText);
                    else if (typ == QLatin1String("dbMemo"))
                        FeldAnlegen(db, feld, dbMemo);
                }
                m.stufe = QStringLiteral("43");
            } else if (befehl == QLatin1String("CHG")) {
                const QString alt = TextFeld(zeile, 2, QStringLiteral(" "));
                const QString neu = TextFeld(zeile, 3, QStringLiteral(" "));
                if (!alt.isEmpty() && !neu.isEmpty() && DAO_FieldExists(db, ALKISTabellenName, alt) &&
                    !DAO_FieldExists(db, ALKISTabellenName, neu))
                    DAO_RenameField(db, ALKISTabellenName, alt, neu);
                m.stufe = QStringLiteral("44");
            } else if (befehl == QLatin1String("DEL")) {
                const QString feld = TextFeld(zeile, 2, QStringLiteral(" "));
                if (!feld.isEmpty() && DAO_FieldExists(db, ALKISTabellenName, feld))
                    DAO_DeleteField(db, ALKISTabellenName, feld);
            }
        });
        Ereignisse();
    }
}

}  // namespace zusammenstellung
