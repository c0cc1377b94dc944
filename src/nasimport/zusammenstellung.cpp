// The frame of the compilation run: stages, protocol and log box, error handling and end.
#include "nasimport/zusammenstellung.h"
#include "common/ausgabekanal.h"
#include "common/zitat.h"
#include "nasimport/zusammenstellung_intern.h"
#include "nasimport/nasstatus.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/kopftexte.h"
#include "nasimport/nashelfer.h"

#include "common/datei.h"
#include "common/einstellungen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/rohname.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "database/export.h"
#include "geometry/flaeche.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <ctime>

// Drives the compilation run over the working database and gives the other steps their window
// state, log box, protocol and error texts. The run checks for and reads the mapping script, opens
// the database, recreates the raw table, and then goes through area computation, reorganisation,
// script, ordering and table view. What the steps share sits in function-local statics: the
// window, the marks of the current stage, the protocol buffer and the flag for a run in progress.
// Log lines reach the window at once, while protocol lines are collected and written in batches,
// so they must be flushed before anything else goes into that file. Once past the script check,
// the run goes through the end stage, which closes, compacts and reopens the database.
ALKISZusammenstellungFenster& ZusammenstellungFenster()
{
    static ALKISZusammenstellungFenster f;
    return f;
}

// Joins the blocks from last to first, so the newest stands on top: blocks A, B, C give "CBA".
// Inside a block the order stays as LogBlock built it.
QString ALKISZusammenstellungFenster::txtALKISErr() const
{
    QString s;
    for (qsizetype i = logZeilen.size() - 1; i >= 0; --i)
        s += logZeilen[i];
    return s;
}

QString ZusammenstellungConfigPfad(const QString& dateiname)
{
    return PfadNormalisieren(ProgrammOrdner) + QStringLiteral("/config/") + dateiname;
}

namespace zusammenstellung {

// Both texts are asked for on every row of a long run: formatted once per second.
QString Uhrzeit()
{
    // The start value -1 makes the first call on each thread format the text. Being thread_local,
    // the cached pair needs no lock.
    thread_local std::time_t sekunde = -1;
    thread_local QString text;
    const std::time_t jetzt = std::time(nullptr);
    if (jetzt != sekunde) {
        text = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        sekunde = jetzt;
    }
    return text;
}
// Checked against the second just like the time, so a run that goes past midnight writes the new
// date from then on.
QString Datum()
{
    thread_local std::time_t sekunde = -1;
    thread_local QString text;
    const std::time_t jetzt = std::time(nullptr);
    if (jetzt != sekunde) {
        text = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        sekunde = jetzt;
    }
    return text;
}

namespace {
// Holds protocol lines not yet written. Protokoll fills it, ProtokollLeeren empties it into the
// file, and ProtokollBeginnen discards what is left in it.
QStringList& ProtokollPuffer()
{
    static QStringList p;
    return p;
}
}  // namespace

void Log(const QString& text) { LogBlock({text}); }

// Puts the time directly before each text with no space, which is why callers begin theirs with a
// separator: ", Flächenzuordnung..." becomes "12:30:05, Flächenzuordnung...". The hook, if set,
// receives just the new block, not the whole log.
void LogBlock(const QStringList& texte)
{
    auto& f = ZusammenstellungFenster();
    // One addition: the block keeps its inner order, its first line stands on top.
    QString block;
    for (const QString& t : texte)
        block += Uhrzeit() + t + QStringLiteral("\r\n");
    f.logZeilen << block;
    if (f.logHinzugefügt)
        f.logHinzugefügt(block);
}

void Protokoll(const QString& text)
{
    // A checkbox value of 1 switches the protocol off. With no file name set there is nowhere to
    // write, so the line is dropped instead of buffered.
    if (ZusammenstellungFenster().chkWriteAlkisProtokolldatei == 1 || ProtokollDatei.isEmpty())
        return;
    ProtokollPuffer() << Uhrzeit() + QLatin1Char(' ') + Datum() + text;
    // Saves opening the file for every line. Up to 1999 lines can wait in memory, so whoever needs
    // the file complete must call ProtokollLeeren.
    if (ProtokollPuffer().size() >= 2000)
        ProtokollLeeren();
}

void ProtokollLeeren()
{
    QStringList& p = ProtokollPuffer();
    if (p.isEmpty())
        return;
    QStringList zeilen;
    // The buffer is emptied before the write, so if the write throws, the same lines are not
    // written a second time by a later flush.
    zeilen.swap(p);
    ProtokollListeAnhängen(ProtokollDatei, zeilen, ZusammenstellungFenster().chkWriteAlkisProtokolldatei);
}

// Starts the protocol for a new run. Lines still buffered are dropped first, or they would be
// appended below the new heading. A non-empty importStopp gets a line of its own above the
// heading, with the same time and date.
void ProtokollBeginnen(const QString& text)
{
    ProtokollPuffer().clear();
    const auto& f = ZusammenstellungFenster();
    const QString kopf = Uhrzeit() + QLatin1Char(' ') + Datum();
    const QString stopp = f.importStopp.isEmpty() ? QString() : kopf + QStringLiteral(", ") + f.importStopp +
                                                                     QStringLiteral("...\r\n");
    ProtokollSchreiben(ProtokollDatei, stopp + kopf + text, f.chkWriteAlkisProtokolldatei);
}

void ProtokollListeSchreiben()
{
    auto& f = ZusammenstellungFenster();
    // Flushes first, so that lines logged before the list also stand before it in the file. The
    // list is cleared only after it was appended; a throw in between leaves it filled.
    ProtokollLeeren();
    ProtokollListeAnhängen(ProtokollDatei, f.LstProtokoll, f.chkWriteAlkisProtokolldatei);
    f.LstProtokoll.clear();
}

void Label(const QString& text)
{
    auto& f = ZusammenstellungFenster();
    f.Label1 = text;
    if (f.anzeigeGeändert)
        f.anzeigeGeändert();
}

// Sets one progress bar (a negative maximum keeps the bar's maximum) and shows it.
static void BalkenSetzen(int& balkenMax, int& balkenWert, int wert, int maximum)
{
    // Zero counts as a real maximum; only negative values leave the old one in place.
    if (maximum >= 0)
        balkenMax = maximum;
    balkenWert = wert;
    auto& f = ZusammenstellungFenster();
    if (f.anzeigeGeändert)
        f.anzeigeGeändert();
}

void Balken1(int wert, int maximum)
{
    auto& f = ZusammenstellungFenster();
    BalkenSetzen(f.sevProgressBar1Max, f.sevProgressBar1Wert, wert, maximum);
}

void Balken2(int wert, int maximum)
{
    auto& f = ZusammenstellungFenster();
    BalkenSetzen(f.sevProgressBar2Max, f.sevProgressBar2Wert, wert, maximum);
}

// Lets pending window events run in the middle of the work. Their handlers may call back into the
// program, which is why ALKISZusammenstellung guards itself against a second start.
void Ereignisse() { DoEvents(); }

// Turns a caught exception into number and text by throwing it again and letting the handlers sort
// it. The order matters: std::out_of_range is itself a std::exception, so its handler must stand
// before the general one. Only DBFehler brings its own number; the others get a fixed one.
FehlerText FehlerAus(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const DBFehler& f) {
        return {f.nummer, f.beschreibung};
    } catch (const DateiFehler& f) {
        return {75, f.Beschreibung()};
    } catch (const std::out_of_range& f) {
        return {9, QStringLiteral("Index außerhalb des gültigen Bereichs")};
    } catch (const std::exception& f) {
        return {5, QString::fromUtf8(f.what())};
    } catch (...) {
        return {5, QStringLiteral("Unbekannter Fehler")};
    }
}

// The marks say where the run stands. Each stage, and the script executor for each line, updates
// them, so that LaufFehler can name the place of an error without having it passed along.
Marken& LaufMarken()
{
    static Marken m;
    return m;
}

// Reports an error to protocol and log box, with the place taken from the marks. Stage "1" gives
// the search hit line, the script stages "4" and "41" to "44" give the counter and context, stage
// "5" the counter alone. Error 3078 at script index 12 thus reads "ERR: 3078 ..., Zeile: 12 ...",
// where the index counts from 0. With any other stage mark nothing is reported.
void LaufFehler(const std::exception_ptr& e)
{
    const FehlerText f = FehlerAus(e);
    const Marken& m = LaufMarken();
    const QString kopf = QStringLiteral(", ERR: ") + QString::number(f.nummer) + QLatin1Char(' ') + f.beschreibung +
                         QStringLiteral(", Hinweis: ") + m.schritt + QStringLiteral(", FKZ: ") + m.fkz +
                         QStringLiteral(", Zeile: ");
    QString zeile;
    if (m.stufe == QLatin1String("1"))
        zeile = kopf + QString::number(SuchTrefferZeile) + QLatin1Char(' ') + m.kontext +
                QStringLiteral("; ALKIS-Zusammenstellung...");
    else if (m.stufe == QLatin1String("4") || m.stufe == QLatin1String("41") || m.stufe == QLatin1String("42") ||
             m.stufe == QLatin1String("43") || m.stufe == QLatin1String("44"))
        zeile = kopf + QString::number(m.zähler) + QLatin1Char(' ') + m.kontext +
                QStringLiteral("; ALKIS-Zusammenstellung per SQL...");
    else if (m.stufe == QLatin1String("5"))
        zeile = kopf + QString::number(m.zähler) + QStringLiteral("; ALKIS-Zusammenstellung...");
    else
        return;
    // Protokoll may flush to disk and fail there; that must not keep the error out of the log box.
    try {
        Protokoll(zeile);
    } catch (...) {
    }
    Log(QStringLiteral(", ERR: ") + QString::number(f.nummer) + QLatin1Char(' ') + f.beschreibung +
        QStringLiteral(", ") + m.schritt + QStringLiteral(", ALKIS-Zusammenstellung..."));
}

// Lowers only A to Z, by adding 32 ('A' 65 becomes 'a' 97), and leaves umlauts as they are. These
// are the same letters that SQLite's NOCASE treats as equal.
QString Falten(const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && !(p[i].unicode() >= 'A' && p[i].unicode() <= 'Z'))
        ++i;
    if (i == n)
        return s;   // nothing to fold: the text itself, without a copy
    // data() detaches the copy, so the caller's text stays unchanged. The loop goes on at i
    // because everything before it was already found to need no folding.
    QString r = s;
    QChar* q = r.data();
    for (; i < n; ++i)
        if (q[i].unicode() >= 'A' && q[i].unicode() <= 'Z')
            q[i] = QChar(q[i].unicode() + 32);
    return r;
}

void Zusammenstellungsmodus(Datenbank& db)
{
    db.Arbeitsmodus();
    // The compilation goes through tables many times larger than any page cache, in whole
    // passes: the pages come back from the system's file cache either way, and a small
    // cache of SQLite's own stays in the processor's cache (measurably faster than a large one).
    db.Ausführen(QStringLiteral("PRAGMA cache_size = -2048"));
}

}  // namespace zusammenstellung

using namespace zusammenstellung;

namespace {

QString DatenbankPfad()
{
    // An empty folder gets no slash, which would turn the relative file name into a path at the
    // root.
    QString ordner = tempArbeitsverzeichnis;
    if (!ordner.isEmpty() && !ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    return ordner + ALKISDatenbankDatei;
}

// The working database is rebuilt from the NAS file by every import, so the run takes the
// layer's working settings: no waiting for the disk, the journal and temporary tables in
// memory, a large page cache. A crash costs a new import, never a user's own data.
void DatenbankÖffnen()
{
    ALKISDatenbank = Datenbank::Öffnen(DatenbankPfad());
    ALKISDatenbank.Arbeitsmodus();
}

// Number of records of a table; throws when the table is missing.
long long Anzahl(Datenbank& db, const QString& tabelle)
{
    // Keeps a missing table apart from an empty one: the first throws, the second returns 0. The
    // run relies on this when it asks about owners and parcels.
    if (!DAO_TableExists(db, tabelle))
        throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
    return db.Einzelwert(QStringLiteral("SELECT count(*) FROM %1").arg(Bezeichner(tabelle))).Ganzzahl();
}

// Stage 7: protocol end line, the window's end state, compaction and reopening.
void Ende()
{
    auto& f = ZusammenstellungFenster();
    Versuch([] { Ereignisse(); });
    Versuch([] { Protokoll(QStringLiteral(", ALKIS-Zusammenstellung beendet...")); });
    Label(QStringLiteral("Zusammenstellung erfolgt"));
    f.btnNachKatavoEnabled = true;
    Balken1(0);
    Balken2(0);
    ALKISZusammenstellungLäuft = false;
    // The program's own number code always writes "."; a comma here means the texts of
    // the run cannot be trusted.
    if (ZahlText(1.1) == QLatin1String("1,1"))
        Meldungen().Zeigen(QStringLiteral("Die Ländereinstellungen wurden während der Datenbearbeitung geändert!\n"
                                          "Die Ergebnisse sind wahrscheinlich nicht korrekt!\n"
                                          "Bitte führen Sie Ihre letzte Aktion erneut durch!"),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    // The last lines rarely fill a batch of 2000 and would otherwise stay in memory.
    Versuch([] { ProtokollLeeren(); });
    Ereignisse();
    // The connection is closed and its handle replaced by an empty one before the file is
    // compacted, so this handle does not hold the file open meanwhile. No step between here and
    // the reopening may use ALKISDatenbank.
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    f.Timer3 = true;
    Label(QStringLiteral("Datenbank Reorganisation..."));
    Ereignisse();
    Versuch([] { DAO_KomprimierenWennNötig(DatenbankPfad()); });
    Ereignisse();
    // Opens with the layer's working settings only; the small cache of Zusammenstellungsmodus
    // applied to the run and ended with its connection.
    Versuch([] { DatenbankÖffnen(); });
    f.Timer3 = false;
    Ereignisse();
}

// Stays set until ALKISZusammenstellung returns. ALKISZusammenstellungLäuft cannot take its place,
// because Ende clears that one before compacting, while events are still being processed.
bool& RunLäuft()
{
    static bool l = false;
    return l;
}

}  // namespace

// Runs the stages in order. Most steps are wrapped in Versuch one by one, and a user's abort sets
// zumEnde, which skips stages 3 to 6 but still passes through Ende.
void ALKISZusammenstellung()
{
    // The run yields to the event loop; a second start in between would work on the same
    // tables, so it is refused.
    if (RunLäuft())
        return;
    RunLäuft() = true;
    // The destructor clears the flag on every way out, including the early return for a missing
    // script and an exception; otherwise no further run could start.
    struct Zurück
    {
        ~Zurück() { RunLäuft() = false; }
    } zurück;

    auto& f = ZusammenstellungFenster();
    Marken& m = LaufMarken();
    // Clears stage, counter and context of the previous run, which would otherwise show up in this
    // run's error lines.
    m = Marken();
    SuchTrefferZeile = 0;

    // Stage 1, start.
    f.ComboTblText.clear();
    Label(QStringLiteral("Zusammenstellung..."));
    f.sevTabStripAlkis = 1;
    Ereignisse();
    PrüffelderAnlegen = true;
    ProtokollDatei = NasProtokollDatei();
    m.stufe = QStringLiteral("1");
    // Keeps the bar's value and sets its maximum to 6, matching the later calls with 1, 4 and 6.
    Balken2(f.sevProgressBar2Wert, 6);
    Log(QStringLiteral(", XML-Reorganisation..."));
    Versuch([] {
        ProtokollBeginnen(QStringLiteral(", ALKIS-Zusammenstellung für \"") + PfadAnzeige(ImportDatei) + QLatin1Char('"'));
    });

    const QString skriptPfad = ZusammenstellungConfigPfad(QStringLiteral("ALKIS_Zuordnung.dat"));
    // Checked before the database is touched, so a missing script leaves the tables of the last
    // run as they were.
    if (!DateiVorhanden(skriptPfad)) {
        Meldungen().Zeigen(QStringLiteral("ERR: Knotendatei \"ALKIS_Zuordnung.dat\" nicht vorhanden!\nAbbruch Funktion!"),
                           QStringLiteral("ALKISZusammenstellung"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return;
    }
    QString skript;
    // Read here but executed only in stage 4. If reading gives nothing, the script counts as one
    // empty line and changes no table.
    Versuch([&] { skript = ZuordnungsSkriptLesen(skriptPfad); });

    DAO_CloseAll(true);
    Versuch([] {
        DatenbankÖffnen();
        Zusammenstellungsmodus(ALKISDatenbank);
    });
    // The layer's own error lines (DAO_SeekWert) go into the log box, each text once.
    DAOProtokollSetzen(
        [](const QString& zeile) {
            // The line goes in as it comes, without the time and line end that Log would add.
            auto& fe = ZusammenstellungFenster();
            fe.logZeilen << zeile;
            if (fe.logHinzugefügt)
                fe.logHinzugefügt(zeile);
        },
        [](const QString& text) { return ZusammenstellungFenster().txtALKISErr().contains(text); });

    // Drops and recreates the raw table, so that columns which an earlier script added or renamed
    // do not carry over into this run.
    Versuch([] {
        if (DAO_TableExists(ALKISDatenbank, ALKISTabellenName))
            DAO_DeleteTable(ALKISDatenbank, ALKISTabellenName);
        DAO_CreatedNewTable(ALKISDatenbank, ALKISTabellenName, QStringLiteral("id"), dbText);
        auto& fe = ZusammenstellungFenster();
        if (!fe.ComboTblListe.contains(ALKISTabellenName))
            fe.ComboTblListe << ALKISTabellenName;
        ALKISDatenbank.Ausführen(QStringLiteral("DELETE FROM ") + Bezeichner(ALKISTabellenName));
    });

    Versuch([] {
        const QString h = DateiWertLesen(KatavoDatPfad(), QStringLiteral("EllipsHöhenKorr"));
        // The stored value is divided by 1000: "250" gives 0.25. An empty entry gives 0.1, the
        // same as "100" would.
        EllipsHöhenKorrKm = h.isEmpty() ? 0.1 : Val(h) / 1000.0;
    });
    Log(QStringLiteral(", ALKIS-Daten zusammenstellen..."));

    bool zumEnde = false;
    if (ALKISZusammenstellungAuto) {
        if (f.chkMitNaBerechnung == 1) {
            // Stage 2, area computation.
            double minFläche = 0.005;
            // An empty entry, or a read that throws, leaves the default of 0.005 in place.
            Versuch([&] {
                const QString w = DateiWertLesen(KatavoDatPfad(), QStringLiteral("ClipperMinFläche"));
                if (!w.isEmpty())
                    minFläche = Val(w);
            });
            QString nutzungsart;
            Versuch([&] { nutzungsart = DateiLesen(ZusammenstellungConfigPfad(QStringLiteral("ALKIS_Nutzungsart.dat"))); });
            Label(QStringLiteral("Flächenzuordnung..."));
            Balken2(1);
            Log(QStringLiteral(", Flächenzuordnung..."));
            Versuch([] { Protokoll(QStringLiteral(", Flächenzuordnung...")); });
            // -1 stands for "not counted". If Anzahl throws, the value stays, so the checks for 0
            // below respond only to a table that exists and is empty.
            long long personen = -1, flurstücke = -1;
            Versuch([&] { personen = Anzahl(ALKISDatenbank, QStringLiteral("AX_Person")); });
            if (personen == 0) {
                Balken1(0);
                Balken2(0);
                Antwort a = Meldungen().Zeigen(QStringLiteral("Keine Eigentümerdaten vorhanden! Zuordnung abbrechen?   "),
                                               QStringLiteral("Orbisan"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein);
                // The answer is also kept as text, "6" for yes and "7" for no. Without owners the
                // user may go on; without parcels the run ends in any case.
                MsgBoxAntwort = a == Antwort::Ja ? QStringLiteral("6") : QStringLiteral("7");
                if (a == Antwort::Ja)
                    zumEnde = true;
            }
            if (!zumEnde) {
                Versuch([&] { flurstücke = Anzahl(ALKISDatenbank, QStringLiteral("AX_Flurstueck")); });
                if (flurstücke == 0) {
                    Balken1(0);
                    Balken2(0);
                    Meldungen().Zeigen(QStringLiteral("Keine Flurstücksdaten vorhanden! Abbruch!   "),
                                       QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
                    MsgBoxAntwort = QStringLiteral("1");
                    zumEnde = true;
                }
            }
            if (!zumEnde) {
                // The lower bound matters: BalkenSetzen reads a negative maximum as "keep the old
                // one", so an uncounted -1 would leave the previous maximum standing.
                Balken1(0, static_cast<int>(std::max<long long>(0, flurstücke)));
                FlächenberechnungAnmelden();
                if (f.flächenberechnung)
                    Versuch([&] { f.flächenberechnung(minFläche, nutzungsart); });
            }
        }

        // DatenOrdnen decides in stage 5 whether the target table is shown; its result counts only
        // when the run was not aborted.
        bool zielLaden = true;
        if (!zumEnde) {
            // Stage 3, reorganisation and request description.
            XMLReorganisation();
            Versuch([] { ProtokollLeeren(); });
            if (DAO_TableExists(ALKISDatenbank, QStringLiteral("Antragsbeschreibung"))) {
                Datensatz rs;
                // Each value is read in its own step, so that one that fails does not take the
                // others with it.
                Versuch([&] { rs = Datensatz::Tabelle(ALKISDatenbank, QStringLiteral("Antragsbeschreibung")); });
                Versuch([&] { f.txtAntragsnr = AntragKopfText(rs.Feld(QStringLiteral("Antragsnummer")).Text()); });
                Versuch([&] {
                    f.txtAlkisSystem =
                        SystemKopfText(rs.Feld(QStringLiteral("Koordinatenreferenzsystem_Lage")).Text(), EPSG, EPSGZone);
                });
                Versuch([&] {
                    KoordinatenreferenzsystemHöhe = rs.Feld(QStringLiteral("Koordinatenreferenzsystem_Hoehe")).Text();
                });
                rs.Schließen();
            }

            // Stage 4, mapping script.
            Label(QStringLiteral("Zusammenstellung..."));
            Ereignisse();
            Log(QStringLiteral(", Daten zusammenstellen..."));
            Versuch([] { Protokoll(QStringLiteral(", Daten zusammenstellen...")); });
            m.stufe = QStringLiteral("4");
            ZuordnungsSkriptAusführen(ALKISDatenbank, skript);
            // The script may have left the raw rows as a temporary table, which would vanish when
            // Ende closes the connection. They are moved into the file here, before DatenOrdnen
            // works on the data.
            Versuch([] { RohtabelleBehalten(ALKISDatenbank); });
            if (NASImportSonderfall)
                for (const char* feld : {"position", "gml:exterior", "gml:interior", "gml:arc"})
                    DAO_DeleteField(ALKISDatenbank, QStringLiteral("AX_Flurstueck"), QString::fromUtf8(feld));
            // Writes the script lines that ZuordnungsSkriptAusführen collected in LstProtokoll,
            // ahead of the line that reports the script as done.
            Versuch([] { ProtokollListeSchreiben(); });
            Versuch([] { Protokoll(QStringLiteral("; Datei \"ALKIS-Zuordnung.dat\" abgearbeitet...")); });
            Ereignisse();

            // Stage 5, ordering.
            zielLaden = DatenOrdnen(ALKISDatenbank);
        }

        if (!zumEnde && zielLaden) {
            // Stage 6, the table view.
            m.schritt = QStringLiteral("Zieltabelle laden");
            Label(QStringLiteral("Zieltabelle laden..."));
            Log(QStringLiteral(", Zieltabelle laden..."));
            Versuch([] { Protokoll(QStringLiteral(", Zieltabelle laden...")); });
            Balken2(6);
            Ereignisse();
            f.GridDAOTabelle = QStringLiteral("AX_Flurstueck");
            f.ComboTblText = QStringLiteral("AX_Flurstueck");
            if (f.tabelleZeigen)
                f.tabelleZeigen(f.GridDAOTabelle);
        }
    } else {
        // Stage 6 without a compilation: no table is shown.
        m.schritt = QStringLiteral("Zieltabelle laden");
        Label(QStringLiteral("Zieltabelle laden..."));
        Log(QStringLiteral(", Zieltabelle laden..."));
        Versuch([] { Protokoll(QStringLiteral(", Zieltabelle laden...")); });
        Balken2(6);
        Ereignisse();
        Log(QStringLiteral(", Zusammenstellung Zuordnung false..."));
        // The name still appears in the selection box, but the empty table name tells the view to
        // show no rows.
        f.GridDAOTabelle.clear();
        f.ComboTblText = QStringLiteral("AX_Flurstueck");
        if (f.tabelleZeigen)
            f.tabelleZeigen(QString());
    }

    // Stage 7, end.
    Ende();
}
