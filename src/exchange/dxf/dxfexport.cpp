#include "exchange/dxf/dxfexport.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/nebenlaeufig.h"
#include "common/prozesssperre.h"
#include "common/text.h"
#include "common/zahl.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "exchange/dxf/dxfnebenlaeufig.h"
#include "exchange/dxf/dxfschreiber.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Each table with its fields in order; every field holds text.
void TabelleAnlegen(Datenbank& db, const QString& name, const QStringList& felder)
{
    QStringList s;
    for (const QString& f : felder)
        s << Bezeichner(f) + QStringLiteral(" TEXT");
    db.Ausführen(QStringLiteral("CREATE TABLE ") + Bezeichner(name) + QStringLiteral(" (") + s.join(QStringLiteral(", ")) +
                 QLatin1Char(')'));
}

}  // namespace

void DXFStagingAnlegen(Datenbank& db)
{
    TabelleAnlegen(db, QStringLiteral("Daten"), {QStringLiteral("Nr"), QStringLiteral("Layer")});
    // Only what a later pass reads is staged.
    TabelleAnlegen(db, QStringLiteral("GGPK"), {"PK", "Nr", "EbeneArt", "Y", "X", "Sachdaten1", "Sachdaten2", "Sachdaten3"});
    // The first point of each identifier with its position as numbers: the end points of
    // the lines, one search each.
    db.Ausführen(QStringLiteral("CREATE TABLE \"GGPKErster\" (\"PK\" TEXT PRIMARY KEY, \"Y\" REAL, \"X\" REAL) WITHOUT ROWID"));
    TabelleAnlegen(db, QStringLiteral("GGLI"), {"LI", "Layer", "PK1", "PK2", "EbeneArt", "Radius", "Richtung"});
    TabelleAnlegen(db, QStringLiteral("GGTE"), {"TE", "EbeneArt", "Y", "X", "bY", "bX", "TX", "Winkel"});
    // Rows in file order; the walk goes by rowid.
    TabelleAnlegen(db, QStringLiteral("GGSCH"), {"SCH", "Layer", "Winkel", "Y", "X"});
}

namespace {

// The indexes, made before the rows come in, so that no large sort is ever needed.
void IndizesAnlegen(Datenbank& db)
{
    db.Ausführen(QStringLiteral("CREATE INDEX \"GGPK_PK\" ON \"GGPK\" (\"PK\")"));
}

bool GleicheDatei(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    if (ia.exists() && ib.exists())
        return ia.canonicalFilePath() == ib.canonicalFilePath();
    return ia.absoluteFilePath() == ib.absoluteFilePath();
}

void StagingEntfernen(const QString& pfad)
{
    if (pfad.isEmpty())
        return;
    for (const QString& endung : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(pfad + endung);
}

}  // namespace

namespace {

// The entity groups one after the other on the run's connection; the hatch lines wait in a
// spill file until the outlines are written.
void GruppenNacheinander(DXFLauf& lauf)
{
    const DXFGruppenZiel ziel{lauf.db, lauf.aus, &lauf.dat, true};
    DXFLinienGruppe(lauf, ziel);
    DXFTextGruppe(lauf, ziel);
    DXFPunktGruppe(lauf, ziel);
    DXFSpill spill;
    DXFBytes schraffur([&spill](const char* b, qsizetype n) { spill.Schreiben(b, n); });
    DXFUmringGruppe(lauf, ziel, schraffur);
    schraffur.Leeren();
    lauf.aus.Leeren();
    lauf.dxf.DateiAnhängen(spill.Handle());
}

// The first rowid of each of `teile` parts of about equal size of `tabelle`; with
// `umringe` every part starts at a new outline (a row whose SCH differs from the row
// before), so that each part walks whole outlines.
std::vector<qint64> Teilgrenzen(Datenbank& db, const char* tabelle, int teile, bool umringe)
{
    const QString t = Bezeichner(QString::fromLatin1(tabelle));
    const qint64 höchste = db.Einzelwert(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ") + t).Ganzzahl();
    std::vector<qint64> grenzen{1};
    for (int k = 1; k < teile; ++k) {
        qint64 g = höchste * k / teile + 1;
        if (umringe)
            g = db.Einzelwert(QStringLiteral("SELECT COALESCE(MIN(a.rowid), 0) FROM %1 a JOIN %1 b ON b.rowid = a.rowid - 1 "
                                             "WHERE a.rowid >= ? AND a.\"SCH\" IS NOT b.\"SCH\"")
                                  .arg(t),
                              {Wert(std::int64_t(g))})
                    .Ganzzahl();
        if (g > grenzen.back())
            grenzen.push_back(g);
    }
    return grenzen;
}

// The rows of `tabelle` before the row `rowid`: where a part starts in the row numbers of its
// whole table.
qint64 ZeilenVor(Datenbank& db, const char* tabelle, qint64 rowid)
{
    return db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM ") + Bezeichner(QString::fromLatin1(tabelle)) +
                             QStringLiteral(" WHERE rowid < ?"),
                         {Wert(std::int64_t(rowid))})
        .Ganzzahl();
}

// What the window shows while the groups run side by side: what the groups one after the
// other show when they have come as far as the drawing in its order, i.e. the first group
// (lines 1, texts 2, points 3, polylines 4, hatches 5) not yet finished with its own maximum
// and count, the groups before it with their final counters and the groups after it at 0.
// Runs on the window's thread only; the parts report through their DXFTeilStand.
class NebenAnzeige
{
public:
    struct Gruppe
    {
        int schritt = 0;
        qint64 n = 0;                      // rows of the group's table
        std::vector<DXFTeilStand*> teile;  // in the order of the drawing
        bool läuft = true;                 // the walk one after the other shows this group
    };

    NebenAnzeige(DXFLauf& l, std::vector<Gruppe> g) : lauf(l), gruppen(std::move(g)) {}

    // Brings the display up to what the parts have done so far.
    void Zeigen()
    {
        while (aktuell < gruppen.size()) {
            Gruppe& g = gruppen[aktuell];
            if (!begonnen) {
                begonnen = true;
                gezeigt = 0;
                if (g.läuft) {
                    if (g.schritt != 5)
                        lauf.f->Balken1Maximum(int(g.n));
                    lauf.f->Balken1(0);
                    lauf.f->Balken2(g.schritt);
                }
            }
            // Only the parts up to the first unfinished one count: the rows of the later ones
            // come after it in the drawing.
            bool fertig = true;
            qint64 stand = 0, zähler = 0;
            for (DXFTeilStand* t : g.teile) {
                const bool f = t->fertig.load(std::memory_order_acquire);
                stand = qMax(stand, t->gezeigt.load(std::memory_order_relaxed));
                zähler = qMax(zähler, t->zähler.load(std::memory_order_relaxed));
                if (!f) {
                    fertig = false;
                    break;
                }
            }
            // The hatch lines come with their outlines: their walk is done all at once.
            if (g.schritt == 5)
                stand = g.n / 100 * 100;
            if (g.läuft && stand > gezeigt) {
                gezeigt = stand;
                zählerJe[size_t(g.schritt)] = stand;
                Text();
                lauf.f->Balken1(int(stand));
            }
            if (!fertig)
                return;
            zählerJe[size_t(g.schritt)] = g.schritt == 5 || g.schritt == 4 ? g.n : zähler;
            ++aktuell;
            begonnen = false;
        }
    }

    // The counters as the walk one after the other leaves them.
    void Übernehmen()
    {
        lauf.linien = int(zählerJe[1]);
        lauf.texte = int(zählerJe[2]);
        lauf.punkte = int(zählerJe[3]);
        lauf.polylinien = int(zählerJe[4]);
        lauf.schraffuren = int(zählerJe[5]);
    }

private:
    void Text()
    {
        lauf.f->Text(DXFLauf::Statistik(zählerJe[3], zählerJe[1], zählerJe[2], zählerJe[4], zählerJe[5]));
    }

    DXFLauf& lauf;
    std::vector<Gruppe> gruppen;
    size_t aktuell = 0;
    bool begonnen = false;
    qint64 gezeigt = 0;
    qint64 zählerJe[6] = {};
};

// The groups side by side: each part of a group reads the committed staging database
// through a read-only connection of its own (opened and closed here, on the window's
// thread) and writes its records to a spill file of its own, the first part of the line
// group straight to the drawing, which takes the spill files afterwards in the order of the
// groups one after the other. The line and outline groups, the largest, run in parts. Only
// this thread talks to the window.
void GruppenNebeneinander(DXFLauf& lauf, const QString& staging)
{
    struct Teil
    {
        Datenbank db;
        std::unique_ptr<DXFSpill> spill;
        std::unique_ptr<DXFBytes> aus;
        std::unique_ptr<DXFSpill> schraffurSpill;
        std::unique_ptr<DXFBytes> schraffur;
        std::exception_ptr schraffurFehler;
        DXFTeilStand stand;
    };
    auto spillBytes = [](std::unique_ptr<DXFSpill>& spill, std::unique_ptr<DXFBytes>& aus) {
        spill = std::make_unique<DXFSpill>();
        DXFSpill* s = spill.get();
        aus = std::make_unique<DXFBytes>([s](const char* b, qsizetype n) { s->Schreiben(b, n); });
    };
    std::vector<std::unique_ptr<Teil>> teile;
    auto neu = [&](bool mitSpill) -> Teil& {
        auto t = std::make_unique<Teil>();
        t->db = Datenbank::Öffnen(staging, true);
        t->db.Ausführen(QStringLiteral("PRAGMA cache_size = -8192; PRAGMA temp_store = FILE"));
        if (mitSpill)
            spillBytes(t->spill, t->aus);
        teile.push_back(std::move(t));
        return *teile.back();
    };
    // A part is finished only once its records are out of its buffer.
    auto beendet = [](Teil& t, int schritt, size_t teil, size_t anzahl) {
        if (DXFTeilEndeHaken)
            DXFTeilEndeHaken(schritt, teil, anzahl);
        t.stand.fertig.store(true, std::memory_order_release);
    };
    const std::vector<qint64> linienGrenzen = Teilgrenzen(lauf.db, "GGLI", 3, false);
    const std::vector<qint64> umringGrenzen = Teilgrenzen(lauf.db, "GGSCH", 2, true);
    std::vector<NebenAnzeige::Gruppe> anzeige(5);
    for (int k = 0; k < 5; ++k)
        anzeige[size_t(k)].schritt = k + 1;
    std::vector<std::function<void()>> aufgaben;
    for (size_t k = 0; k < linienGrenzen.size(); ++k) {
        Teil& t = neu(k > 0);
        DXFBytes& aus = k == 0 ? lauf.aus : *t.aus;
        const qint64 von = linienGrenzen[k];
        const qint64 bis = k + 1 < linienGrenzen.size() ? linienGrenzen[k + 1] - 1 : std::numeric_limits<qint64>::max();
        const qint64 vorher = k == 0 ? 0 : ZeilenVor(lauf.db, "GGLI", von);
        anzeige[0].teile.push_back(&t.stand);
        aufgaben.push_back([&lauf, &t, &aus, von, bis, vorher, k, n = linienGrenzen.size(), beendet] {
            DXFGruppenZiel z{t.db, aus, nullptr, false};
            z.von = von;
            z.bis = bis;
            z.vorher = vorher;
            z.stand = &t.stand;
            DXFLinienGruppe(lauf, z);
            aus.Leeren();
            beendet(t, 1, k, n);
        });
    }
    {
        Teil& t = neu(true);
        anzeige[1].teile.push_back(&t.stand);
        aufgaben.push_back([&lauf, &t, beendet] {
            DXFGruppenZiel z{t.db, *t.aus, nullptr, false};
            z.stand = &t.stand;
            DXFTextGruppe(lauf, z);
            t.aus->Leeren();
            beendet(t, 2, 0, 1);
        });
    }
    {
        Teil& t = neu(true);
        anzeige[2].teile.push_back(&t.stand);
        aufgaben.push_back([&lauf, &t, beendet] {
            DXFGruppenZiel z{t.db, *t.aus, &lauf.dat, false};
            z.stand = &t.stand;
            DXFPunktGruppe(lauf, z);
            t.aus->Leeren();
            beendet(t, 3, 0, 1);
        });
    }
    std::vector<Teil*> umringe;
    for (size_t k = 0; k < umringGrenzen.size(); ++k) {
        Teil& t = neu(true);
        spillBytes(t.schraffurSpill, t.schraffur);
        umringe.push_back(&t);
        const qint64 von = umringGrenzen[k];
        const qint64 bis = k + 1 < umringGrenzen.size() ? umringGrenzen[k + 1] - 1 : std::numeric_limits<qint64>::max();
        const qint64 vorher = k == 0 ? 0 : ZeilenVor(lauf.db, "GGSCH", von);
        anzeige[3].teile.push_back(&t.stand);
        anzeige[4].teile.push_back(&t.stand);
        aufgaben.push_back([&lauf, &t, von, bis, vorher, k, n = umringGrenzen.size(), beendet] {
            DXFGruppenZiel z{t.db, *t.aus, nullptr, false};
            z.von = von;
            z.bis = bis;
            z.vorher = vorher;
            z.stand = &t.stand;
            z.schraffurFehler = &t.schraffurFehler;
            DXFUmringGruppe(lauf, z, *t.schraffur);
            t.aus->Leeren();
            t.schraffur->Leeren();
            beendet(t, 4, k, n);
        });
    }

    anzeige[0].n = lauf.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM \"GGLI\"")).Ganzzahl();
    anzeige[1].n = lauf.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM \"GGTE\"")).Ganzzahl();
    anzeige[2].n = lauf.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM \"GGPK\"")).Ganzzahl();
    anzeige[3].n = anzeige[4].n = lauf.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM \"GGSCH\"")).Ganzzahl();
    // An empty text table shows nothing, nor does an empty outline table in either walk.
    anzeige[1].läuft = anzeige[1].n > 0;
    anzeige[3].läuft = anzeige[4].läuft = anzeige[3].n > 0;
    NebenAnzeige zeigen(lauf, std::move(anzeige));
    zeigen.Zeigen();
    // A task must not touch the window: only the waiting side shows progress.
    Nebenläufig(aufgaben.size(), [&](size_t i) { aufgaben[i](); }, [&] {
        zeigen.Zeigen();
        lauf.Ereignisse();
    });
    // A hatch that cannot be computed fails the run only after every other failure, as
    // the walk one after the other reports it.
    for (Teil* t : umringe)
        if (t->schraffurFehler)
            std::rethrow_exception(t->schraffurFehler);
    zeigen.Zeigen();
    zeigen.Übernehmen();
    for (auto& t : teile)
        if (t->spill)
            lauf.dxf.DateiAnhängen(t->spill->Handle());
    for (Teil* t : umringe)
        lauf.dxf.DateiAnhängen(t->schraffurSpill->Handle());
    for (auto& t : teile)
        t->db.Schließen();
}

void GruppenSchreiben(DXFLauf& lauf, const QString& staging)
{
    if (lauf.optionen.nebeneinander && NebeneinanderMöglich())
        GruppenNebeneinander(lauf, staging);
    else
        GruppenNacheinander(lauf);
}

}  // namespace

QString DXFLauf::Statistik() const
{
    return Statistik(punkte.load(), linien.load(), texte.load(), polylinien.load(), schraffuren.load());
}

QString DXFLauf::Statistik(qint64 punkte, qint64 linien, qint64 texte, qint64 polylinien, qint64 schraffuren)
{
    return QStringLiteral("DXF-Export: %1 Punkte, %2 Linien, %3 Texte, %4 Polylines, %5 Schraffuren exportiert...")
        .arg(punkte)
        .arg(linien)
        .arg(texte)
        .arg(polylinien)
        .arg(schraffuren);
}

std::function<void(int, size_t, size_t)> DXFTeilEndeHaken;

double DXFZahl(const QString& text, const QString& feld, const QString& satz)
{
    double w = 0;
    if (!ZahlLesen(text, &w) || !std::isfinite(w))
        throw DXFEingabeFehler(QStringLiteral("%1: %2 \"%3\" ist keine Zahl.").arg(satz, feld, text));
    return w;
}

void DXFEbeneArt(const QString& code, int& ebene, int& art)
{
    ebene = GanzzahlGeradeInt(Val(TextFeld(code, 1, QStringLiteral("."))));
    art = GanzzahlGeradeInt(Val(TextFeld(code, 2, QStringLiteral("."))));
}

QString DXFStagingPfad()
{
    QString ordner = tempArbeitsverzeichnis;
    if (ordner.isEmpty())
        ordner = QStringLiteral("./");
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    // Time stamp, process and a random part: two runs, also within one second or of two
    // instances, never share a database.
    for (;;) {
        const QString pfad = ordner + QStringLiteral("tmp_dao_dxf_export_") + ZeitStempel() + QLatin1Char('_') +
                             QString::number(ProzessKennung()) + QLatin1Char('_') +
                             QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".sqlite");
        if (!QFile::exists(pfad))
            return pfad;
    }
}

bool DXFExport(const QString& grafbat, const QString& dxf, const DXFOptionen& optionen, DXFFortschritt* fortschritt,
               QString* meldung, QString* fehler, ZurückgehalteneAusgaben* zurückhalten)
{
    if (meldung)
        meldung->clear();
    DXFLauf lauf;
    lauf.optionen = optionen;
    if (lauf.optionen.pfeilhöhe <= 0 || !std::isfinite(lauf.optionen.pfeilhöhe))
        lauf.optionen.pfeilhöhe = 0.01;
    if (fortschritt)
        lauf.f = fortschritt;
    DXFFortschritt& f = *lauf.f;
    const QString name = PfadText(DateinameAusPfad(dxf));
    QString staging;

    f.Ereignisse();
    f.Protokoll(QStringLiteral(", Datenbank nach DXF exportieren..."));
    try {
        if (GleicheDatei(grafbat, dxf) || GleicheDatei(grafbat, dxf + QStringLiteral(".dat")))
            throw DXFEingabeFehler(QStringLiteral("Die DXF-Datei darf nicht die GRAFBAT-Datei \"%1\" sein.").arg(PfadText(grafbat)));
        f.Balken2(0);
        staging = DXFStagingPfad();
        lauf.db = Datenbank::Erstellen(staging);
        lauf.db.Arbeitsmodus();
        // A bounded cache and sorts on disk: the run's memory must not grow with the file.
        lauf.db.Ausführen(QStringLiteral("PRAGMA cache_size = -16384; PRAGMA temp_store = FILE"));
        // The tables and indexes in one step: one write of the schema, not one for each.
        {
            Transaktion t(lauf.db);
            DXFStagingAnlegen(lauf.db);
            IndizesAnlegen(lauf.db);
            t.Bestätigen();
        }
        {
            Transaktion t(lauf.db);
            DXFLesen(lauf, grafbat);
            t.Bestätigen();
        }

        // Set-up: the drawing and, with the attribute option, its attribute list.
        lauf.Ereignisse();
        QString grund;
        if (!lauf.dxf.Öffnen(dxf, &grund))
            throw DXFFehler(grund);
        if (lauf.optionen.mitSachdaten && !lauf.dat.Öffnen(dxf + QStringLiteral(".dat"), &grund))
            throw DXFFehler(grund);
        lauf.Schreiben(DXFHeader(lauf.yMin, lauf.xMin, lauf.yMax, lauf.xMax));
        lauf.Schreiben(DXFTablesBeginn());
        lauf.Schreiben(DXFTabelleLTYPE());
        lauf.Schreiben(DXFTabelleLAYER());
        lauf.Schreiben(DXFTabelleSTYLE());
        lauf.Schreiben(DXFTabelleVIEW());
        lauf.Schreiben(DXFSectionEnde());
        lauf.Schreiben(DXFSectionBeginn());
        lauf.Schreiben(DXFBlocks());
        lauf.Schreiben(DXFSectionEnde());
        // One ENTITIES section for every group: readers keep only the first or the last of
        // several.
        lauf.Schreiben(DXFSectionBeginn());
        lauf.Schreiben(DXFEntitiesBeginn());

        GruppenSchreiben(lauf, staging);

        lauf.Schreiben(DXFSectionEnde());
        lauf.Schreiben(DXFEof());
        const bool ok = lauf.optionen.mitSachdaten ? DXFDateienAbschließen({&lauf.dat, &lauf.dxf}, &grund, zurückhalten)
                                                   : DXFDateienAbschließen({&lauf.dxf}, &grund, zurückhalten);
        if (!ok)
            throw DXFFehler(grund);
        lauf.db.Schließen();
        StagingEntfernen(staging);

        f.Protokoll(QStringLiteral(", DXF-Export nach \"%1\" komplett...").arg(name));
        const QString fertig = QStringLiteral("DXF exportiert nach \"%1\"...").arg(name);
        f.Text(fertig);
        if (meldung)
            *meldung = fertig;
        f.Balken1(0);
        f.Balken2(0);
        return true;
    } catch (const std::exception& e) {
        QString text;
        if (const auto* d = dynamic_cast<const DXFFehler*>(&e))
            text = d->meldung;
        else if (const auto* g = dynamic_cast<const DXFEingabeFehler*>(&e))
            text = g->meldung;
        else
            text = QString::fromUtf8(e.what());
        const QString voll = QStringLiteral("Error DXF-Export: ") + text;
        lauf.dxf.Verwerfen();
        lauf.dat.Verwerfen();
        if (lauf.db.IstOffen()) {
            try {
                if (lauf.db.TransaktionsTiefe() > 0)
                    lauf.db.TransaktionVerwerfen();
            } catch (...) {
            }
            lauf.db.Schließen();
        }
        StagingEntfernen(staging);
        f.Protokoll(QStringLiteral(", ") + voll);
        if (!BatchStill)
            Meldung(voll, QStringLiteral("Katavo"), Symbol::Fehler);
        if (fehler)
            *fehler = voll;
        f.Balken1(0);
        f.Balken2(0);
        return false;
    }
}
