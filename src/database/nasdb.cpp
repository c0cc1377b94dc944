// The node file and the NAS working database built from it.
#include "common/datei.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include "database/nasdb.h"
#include "database/dao_intern.h"

#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/prozesssperre.h"
#include "common/zahl.h"
#include "common/zitat.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <unordered_map>

// Tabs are removed before the blanks are trimmed, so blanks that a tab had shielded go as well:
// blank, tab, blank, "<AX_Flurstueck" becomes "<AX_Flurstueck". Blanks inside the line stay. A
// line of blanks alone ends with a equal to e and gives an empty text, which the callers skip.
QString KnotenZeileVorbereiten(const QString& zeile)
{
    QString s = zeile;
    s.remove(QLatin1Char('\t'));
    qsizetype a = 0, e = s.size();
    while (a < e && s[a] == QLatin1Char(' '))
        ++a;
    while (e > a && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(a, e - a);
}

namespace {
const QString kBaumTree = QStringLiteral("XMLBaumTree =");
const QString kBaum = QStringLiteral("XMLBaum =");

// Reads the whole file at once and accepts both CR LF and LF. On false `zeilen` is left as it was.
bool ZeilenLesen(const QString& pfad, QStringList* zeilen)
{
    QFileInfo info(pfad);
    if (!info.isFile())
        return false;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = VonAnsi(f.readAll());
    *zeilen = text.split(QLatin1Char('\n'));
    for (QString& z : *zeilen)
        if (z.endsWith(QLatin1Char('\r')))
            z.chop(1);
    // A final line break leaves one empty piece behind the last line: "a", LF, "b", LF splits into
    // "a", "b" and "". Just this one piece is dropped; empty lines before it stay, so that index +
    // 1 remains the line number in the file.
    if (!zeilen->isEmpty() && zeilen->last().isEmpty())
        zeilen->removeLast();
    return true;
}

// A type code as a whole number, as the conversion of the original reads it ("10", " 12 ").
bool TypCode(const QString& text, int* typ)
{
    double w = 0;
    // The range is checked before the conversion, so that the number fits an int. On false `typ`
    // is not written and a KnotenFeld keeps its 0.
    if (!ZahlLesen(text.trimmed(), &w) || std::fabs(w) > 32767)
        return false;
    *typ = GanzzahlGeradeInt(w);
    return true;
}

// Expects a prepared line that is neither comment nor table line.
// "zeigtAuf@xlink:href@AX_LagebezeichnungMitHausnummer = 10" gives typ 10, verweisElement
// "zeigtAuf" and verweisSpalte "AX_LagebezeichnungMitHausnummer".
KnotenFeld FeldZeile(const QString& zeile, int nummer)
{
    KnotenFeld f;
    f.zeile = zeile;
    f.zeilenNummer = nummer;
    qsizetype gleich = zeile.indexOf(QLatin1Char('='));
    // Without "=" the whole line is the path and typGültig stays false; the line is still returned
    // as a field, and the caller decides what to do with it.
    f.pfad = (gleich >= 0 ? zeile.left(gleich) : zeile).trimmed();
    f.typText = gleich >= 0 ? zeile.mid(gleich + 1).trimmed() : QString();
    f.typGültig = gleich >= 0 && TypCode(f.typText, &f.typ);
    f.fürDatenbank = !zeile.startsWith(QLatin1String("XMLBaum"));
    // The identifier is tested first, so a line that holds both marks counts as Id and never gets
    // a link table.
    if (zeile.contains(QLatin1String("@gml:id"))) {
        f.art = KnotenFeld::Art::Id;
    } else if (zeile.contains(QLatin1String("@xlink:href@"))) {
        f.art = KnotenFeld::Art::Verweis;
        f.verweisElement = zeile.left(zeile.indexOf(QLatin1Char('@')));
        f.verweisSpalte = f.pfad.section(QLatin1Char('@'), 2, 2);
    }
    return f;
}
}  // namespace

KnotenDatei KnotenDateiLesen(const QString& pfad)
{
    KnotenDatei datei;
    QStringList zeilen;
    if (!ZeilenLesen(pfad, &zeilen))
        return datei;
    datei.vorhanden = true;
    for (int i = 0; i < zeilen.size(); ++i) {
        QString z = KnotenZeileVorbereiten(zeilen[i]);
        if (z.isEmpty() || z.startsWith(QLatin1Char('*')))
            continue;
        if (z.startsWith(kBaumTree)) {
            // A later "XMLBaumTree =" line replaces the candidates of an earlier one instead of
            // adding to them.
            datei.wrapperKandidaten.clear();
            for (const QString& k : z.mid(z.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(';')))
                if (!k.trimmed().isEmpty())
                    datei.wrapperKandidaten << k.trimmed();
        } else if (z.startsWith(kBaum)) {
            datei.objektPfadRoh = z.mid(z.indexOf(QLatin1Char('=')) + 1).trimmed();
        } else if (z.startsWith(QLatin1Char('<'))) {
            // A repeated type name opens a new entry here, and the field lines after it go to that
            // entry. DAO_CreateDB differs: there they are added to the table already planned.
            datei.tabellen.push_back({z.mid(1).trimmed(), {}});
        } else if (!datei.tabellen.empty()) {
            // Lines such as "XMLBaum=x", without the blank, match neither path form and arrive
            // here as fields with fürDatenbank false. The number i + 1 counts comments and empty
            // lines too.
            datei.tabellen.back().felder.push_back(FeldZeile(z, i + 1));
        }
    }
    return datei;
}

QString KnotenObjektPfad(const QString& objektPfadRoh, const QString& wrapper, const QString& wurzelPräfix)
{
    QString p = objektPfadRoh + QLatin1Char('/') + wrapper;
    // With the prefix "adv:" the path "/TypNameAX_Bestandsdatenauszug" becomes
    // "/adv:AX_Bestandsdatenauszug". The wrapper is already joined on, so the replacement covers
    // it as well.
    p.replace(QLatin1String("/TypName"), QLatin1Char('/') + wurzelPräfix);
    p += QLatin1Char('/');
    // Blanks must go before the slashes are merged, since "/ /" only then turns into "//".
    p.remove(QLatin1Char(' '));
    // One pass is not enough for longer runs: "////" becomes "//" and only the second pass makes
    // it "/".
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    return p;
}

// For the table AX_Flurstueck and the reference
// "zeigtAuf@xlink:href@AX_LagebezeichnungMitHausnummer" the name is
// "AX_Flurstueck_zeigtAuf#AX_LagebezeichnungMitHausnummer". Equal references within one type
// therefore share one link table.
QString VerknüpfungsTabellenName(const QString& tabelle, const KnotenFeld& feld)
{
    if (feld.art != KnotenFeld::Art::Verweis)
        return QString();
    return tabelle + QLatin1Char('_') + feld.verweisElement + QLatin1Char('#') + feld.verweisSpalte;
}

namespace {
void Prüfmeldung(const QString& tabelle)
{
    Meldungen().Zeigen(QStringLiteral("Bitte prüfen Sie Ihre Vorgeben! Siehe Knoten/Tabelle [") + tabelle +
                           QStringLiteral("]!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    DAOProtokoll(QStringLiteral(", DAO_CreateDB: [") + tabelle + QStringLiteral("] Fehler..."));
}

void Indexfehler(const QString& tabelle)
{
    DAOProtokoll(QStringLiteral(", DAO_CreateIndex: ") + tabelle + QStringLiteral(" Indexfehler..."));
}

// Table names are found case-blind by SQLite's rule (ASCII letters only).
QString NamensSchlüssel(const QString& name)
{
    QString s = name;
    // Lower and upper case letters lie 32 apart in ASCII: 'a' is 97, 'A' is 65. Umlauts are left
    // alone, so names that differ only in "ä" and "Ä" are two tables here as they are for SQLite.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}

// SQLite refuses a table whose name is empty or starts with "sqlite_".
bool TabelleAnlegbar(const QString& name)
{
    return !name.isEmpty() && !NamensSchlüssel(name.left(7)).startsWith(QLatin1String("SQLITE_"));
}

// A table as it will be created: the whole node file is worked through first, so that
// each table is created by one statement with all its fields (adding hundreds of fields
// one by one makes SQLite re-read the growing schema every time).
struct GeplanteTabelle
{
    QString name;
    // Used for both the primary and the unique property of the `id` index. Link tables have false,
    // so that the same id may stand in several of their rows.
    bool primär = true;
    QStringList felder;     // names, "id" first
    QString spaltenSql;     // the column definitions
};

// The index holds positions and not pointers, because the vector moves its elements when it grows.
// For the same reason a pointer from Finden is good only until the next IdTabelle.
struct Plan
{
    std::vector<GeplanteTabelle> tabellen;   // in the order of creation
    std::unordered_map<QString, std::size_t> nachName;

    GeplanteTabelle* Finden(const QString& name)
    {
        auto it = nachName.find(NamensSchlüssel(name));
        return it == nachName.end() ? nullptr : &tabellen[it->second];
    }
    // The table with its id field; a name SQLite refuses gives no table and the index
    // error of the original order.
    void IdTabelle(const QString& name, bool primär)
    {
        if (!TabelleAnlegbar(name)) {
            Indexfehler(name);
            return;
        }
        GeplanteTabelle t;
        t.name = name;
        t.primär = primär;
        t.felder << QStringLiteral("id");
        // The id column opens the definition list, which is why Feld can put ", " before each
        // further column. Width 0 selects the default text width.
        t.spaltenSql = Bezeichner(QStringLiteral("id")) + QLatin1Char(' ') + DeklarierterTyp(dbText, 0);
        // Must come before the push_back: the size is then exactly the position the new table will
        // get. An existing key would not be overwritten, so callers ask Finden first.
        nachName.emplace(NamensSchlüssel(name), tabellen.size());
        tabellen.push_back(std::move(t));
    }
    static bool FeldVorhanden(const GeplanteTabelle* t, const QString& feld)
    {
        // A missing table counts as "field not there"; the caller then still checks the type code,
        // and Feld ignores the null pointer.
        if (!t)
            return false;
        for (const QString& f : t->felder)
            if (f.compare(feld, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // As DAO_CreateField: nothing for an unknown type code, an empty name or a missing table.
    static void Feld(GeplanteTabelle* t, const QString& feld, int typ)
    {
        const QString dekl = DeklarierterTyp(typ, 0);
        if (!t || dekl.isEmpty() || feld.isEmpty())
            return;
        t->felder << feld;
        t->spaltenSql += QStringLiteral(", ") + Bezeichner(feld) + QLatin1Char(' ') + dekl;
    }
};
}  // namespace

QString NasDatenbankName()
{
    // The atomic counter gives each call its own number, even from several threads within one
    // second. Number 0 adds nothing: for process 4711 the names end in "_4711.sqlite", then
    // "_4711_1.sqlite".
    static std::atomic<unsigned> folge{0};
    const unsigned n = folge.fetch_add(1);
    return QStringLiteral("_tmpDAOdbFile") + ZeitStempel() + QLatin1Char('_') + QString::number(ProzessKennung()) +
           (n ? QLatin1Char('_') + QString::number(n) : QString()) + QStringLiteral(".sqlite");
}

QString NasDatenbankNameReservieren(const QString& ordner)
{
    QString o = ordner;
    if (!o.isEmpty() && !o.endsWith(QLatin1Char('/')))
        o += QLatin1Char('/');
    QDir().mkpath(o.isEmpty() ? QStringLiteral(".") : o);
    for (int versuch = 0;; ++versuch) {
        const QString name = NasDatenbankName();
        // O_CREAT with O_EXCL makes the check and the creation one step of the system, so two
        // processes cannot both get the same name. Mode 0600 keeps other users out of the file.
        const int fd = ::open(QFile::encodeName(o + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a name already taken is worth another try, which gets a new running number; other
        // errors would just repeat.
        if (errno != EEXIST || versuch > 1000)
            return name;   // the folder itself fails: creating the database reports it
    }
}

// Works in two passes: the lines are first gathered into a Plan, then the planned tables are
// created in one transaction. A bad line or a refused table is reported and skipped without ending
// the run.
bool DAO_CreateDB(Datenbank& db, const QString& datenbankPfad, const QString& knotenDateiPfad,
                  std::vector<NasIndex>* indexeSpäter)
{
    // Cleared before anything can fail, so that the caller finds no entries of an earlier run even
    // after false.
    if (indexeSpäter)
        indexeSpäter->clear();
    DAO_NeueDatenbank(db, datenbankPfad, false);
    DoEvents();

    QStringList zeilen;
    if (!ZeilenLesen(knotenDateiPfad, &zeilen)) {
        db.Schließen();
        Meldungen().Zeigen(QStringLiteral("ERR: Knotendatei ") + PfadText(knotenDateiPfad) + QStringLiteral(" nicht vorhanden!") +
                               QLatin1Char('\n') + QStringLiteral("Abbruch Funktion!   "),
                           QStringLiteral("DAO_CreateDB"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return false;
    }

    Plan plan;
    QString tabelle;
    bool hatTabelle = false;
    for (int i = 0; i < zeilen.size(); ++i) {
        const QString z = KnotenZeileVorbereiten(zeilen[i]);
        if (z.isEmpty() || z.startsWith(QLatin1Char('*')) || z.startsWith(QLatin1String("XMLBaum")))
            continue;
        if (z.startsWith(QLatin1Char('<'))) {
            tabelle = z.mid(1).trimmed();
            hatTabelle = true;
            // For a repeated type the planned table is kept and the following field lines extend
            // it; columns it already has are skipped.
            if (!plan.Finden(tabelle))
                plan.IdTabelle(tabelle, true);
            else
                DAOProtokoll(QStringLiteral(", DAO_CreatedNewTable: ") + tabelle +
                             QStringLiteral(" Tabelle schon vorhanden..."));
            continue;
        }
        if (!hatTabelle)
            continue;   // a field line before the first table line belongs to no table
        const KnotenFeld f = FeldZeile(z, i + 1);
        // The id column was already made by IdTabelle together with the table.
        if (f.art == KnotenFeld::Art::Id)
            continue;
        if (f.art == KnotenFeld::Art::Verweis) {
            const QString link = VerknüpfungsTabellenName(tabelle, f);
            if (plan.Finden(link))
                continue;
            plan.IdTabelle(link, false);
            // Looked up only after IdTabelle, which may have moved the tables, and null when
            // SQLite's naming rule refused the link name.
            GeplanteTabelle* l = plan.Finden(link);
            if (!Plan::FeldVorhanden(l, f.verweisSpalte)) {
                if (!f.typGültig)
                    Prüfmeldung(tabelle);
                else
                    Plan::Feld(l, f.verweisSpalte, f.typ);
            }
            continue;
        }
        // A line without "=" is reported even when its column exists already; a bad type code is
        // reported only for a column that is still missing.
        if (!z.contains(QLatin1Char('='))) {
            Prüfmeldung(tabelle);
            continue;
        }
        GeplanteTabelle* t = plan.Finden(tabelle);
        if (!Plan::FeldVorhanden(t, f.pfad)) {
            if (!f.typGültig)
                Prüfmeldung(tabelle);
            else
                Plan::Feld(t, f.pfad, f.typ);
        }
    }
    DoEvents();

    // One transaction for all tables spares SQLite a separate commit to disk for each statement.
    Transaktion tr(db);
    for (const GeplanteTabelle& t : plan.tabellen) {
        try {
            db.Ausführen(QStringLiteral("CREATE TABLE ") + Bezeichner(t.name) + QStringLiteral(" (") + t.spaltenSql +
                         QLatin1Char(')'));
        } catch (const DBFehler&) {
            // A table SQLite will not create is noted in the protocol and gets no index entry, so
            // DAO_CreateDBIndexe does not look for it later.
            Indexfehler(t.name);
            continue;
        }
        if (indexeSpäter)
            indexeSpäter->push_back({t.name, t.primär});
        else if (!DAO_CreateIndex(db, t.name, QStringLiteral("id"), t.primär, t.primär, QString()))
            Indexfehler(t.name);
    }
    tr.Bestätigen();
    db.Schließen();
    return true;
}

void DAO_CreateDBIndexe(Datenbank& db, const std::vector<NasIndex>& indexe)
{
    for (const NasIndex& i : indexe) {
        // Indexes already there are passed over, so the list may be worked through again. The
        // database must be open again by now, since DAO_CreateDB closes it.
        if (DAO_IndexExists(db, i.tabelle, QStringLiteral("id")))
            continue;
        if (!DAO_CreateIndex(db, i.tabelle, QStringLiteral("id"), i.primär, i.primär, QString()))
            Indexfehler(i.tabelle);
        DoEvents();
    }
}
