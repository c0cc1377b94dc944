#include "exchange/dxf/dxfexport.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "exchange/dxf/dxfnebenlaeufig.h"
#include "exchange/dxf/dxfschreiber.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QCoreApplication>

#include <climits>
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

// The four groups side by side: each reads the committed staging database through a
// read-only connection of its own (opened and closed here, on the window's thread) and
// writes its records to a spill file of its own, the line group straight to the drawing,
// which takes the spill files afterwards in group order. Only this thread talks to the
// window.
void GruppenNebeneinander(DXFLauf& lauf, const QString& staging)
{
    struct Gruppe
    {
        Datenbank db;
        DXFSpill spill;
        DXFBytes aus{[this](const char* b, qsizetype n) { spill.Schreiben(b, n); }};
    };
    auto verbinden = [&] {
        Datenbank db = Datenbank::Öffnen(staging, true);
        db.Ausführen(QStringLiteral("PRAGMA cache_size = -16384; PRAGMA temp_store = FILE"));
        return db;
    };
    Datenbank linienDb = verbinden();
    std::vector<std::unique_ptr<Gruppe>> gruppen;
    for (int i = 0; i < 3; ++i) {
        gruppen.push_back(std::make_unique<Gruppe>());
        gruppen.back()->db = verbinden();
    }
    DXFSpill schraffurSpill;
    DXFBytes schraffur([&schraffurSpill](const char* b, qsizetype n) { schraffurSpill.Schreiben(b, n); });
    Gruppe& texte = *gruppen[0];
    Gruppe& punkte = *gruppen[1];
    Gruppe& umringe = *gruppen[2];

    const qint64 gesamt = qint64(lauf.db.Einzelwert(QStringLiteral(
                                          "SELECT (SELECT COUNT(*) FROM \"GGLI\") + (SELECT COUNT(*) FROM \"GGTE\") + "
                                          "(SELECT COUNT(*) FROM \"GGPK\") + (SELECT COUNT(*) FROM \"GGSCH\")"))
                                          .Ganzzahl());
    const int teiler = int(gesamt / INT_MAX + 1);
    lauf.f->Balken1Maximum(int(gesamt / teiler));
    lauf.f->Balken1(0);
    lauf.f->Balken2(1);
    DXFNebeneinander(
        {[&] {
             DXFLinienGruppe(lauf, {linienDb, lauf.aus, nullptr, false});
             lauf.aus.Leeren();
         },
         [&] {
             DXFTextGruppe(lauf, {texte.db, texte.aus, nullptr, false});
             texte.aus.Leeren();
         },
         [&] {
             DXFPunktGruppe(lauf, {punkte.db, punkte.aus, &lauf.dat, false});
             punkte.aus.Leeren();
         },
         [&] {
             DXFUmringGruppe(lauf, {umringe.db, umringe.aus, nullptr, false}, schraffur);
             umringe.aus.Leeren();
             schraffur.Leeren();
         }},
        [&] {
            lauf.f->Text(lauf.Statistik());
            const qint64 stand = qint64(lauf.linien) + lauf.texte + lauf.punkte + lauf.polylinien;
            lauf.f->Balken1(int(stand / teiler));
            lauf.Ereignisse();
        });
    lauf.f->Balken2(5);
    lauf.f->Text(lauf.Statistik());
    for (Gruppe* g : {&texte, &punkte, &umringe})
        lauf.dxf.DateiAnhängen(g->spill.Handle());
    lauf.dxf.DateiAnhängen(schraffurSpill.Handle());
    linienDb.Schließen();
    for (auto& g : gruppen)
        g->db.Schließen();
}

void GruppenSchreiben(DXFLauf& lauf, const QString& staging)
{
    if (lauf.optionen.nebeneinander && DXFNebeneinanderMöglich())
        GruppenNebeneinander(lauf, staging);
    else
        GruppenNacheinander(lauf);
}

}  // namespace

QString DXFLauf::Statistik() const
{
    return QStringLiteral("DXF-Export: %1 Punkte, %2 Linien, %3 Texte, %4 Polylines, %5 Schraffuren exportiert...")
        .arg(punkte.load())
        .arg(linien.load())
        .arg(texte.load())
        .arg(polylinien.load())
        .arg(schraffuren.load());
}

double DXFZahl(const QString& text, const QString& feld, const QString& satz)
{
    double w = 0;
    if (!ZahlLesen(text, &w) || !std::isfinite(w))
        throw DXFEingabeFehler(QStringLiteral("%1: %2 \"%3\" ist keine Zahl.").arg(satz, feld, text));
    return w;
}

void DXFEbeneArt(const QString& code, int& ebene, int& art)
{
    ebene = int(GanzzahlGerade(Val(TextFeld(code, 1, QStringLiteral(".")))));
    art = int(GanzzahlGerade(Val(TextFeld(code, 2, QStringLiteral(".")))));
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
                             QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
                             QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".sqlite");
        if (!QFile::exists(pfad))
            return pfad;
    }
}

bool DXFExport(const QString& grafbat, const QString& dxf, const DXFOptionen& optionen, DXFFortschritt* fortschritt,
               QString* meldung, QString* fehler)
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
    const QString name = DateinameAusPfad(dxf);
    QString staging;

    f.Ereignisse();
    f.Protokoll(QStringLiteral(", Datenbank nach DXF exportieren..."));
    try {
        if (GleicheDatei(grafbat, dxf) || GleicheDatei(grafbat, dxf + QStringLiteral(".dat")))
            throw DXFEingabeFehler(QStringLiteral("Die DXF-Datei darf nicht die GRAFBAT-Datei \"%1\" sein.").arg(grafbat));
        f.Balken2(0);
        staging = DXFStagingPfad();
        lauf.db = Datenbank::Erstellen(staging);
        lauf.db.Arbeitsmodus();
        // A bounded cache and sorts on disk: the run's memory must not grow with the file.
        lauf.db.Ausführen(QStringLiteral("PRAGMA cache_size = -16384; PRAGMA temp_store = FILE"));
        DXFStagingAnlegen(lauf.db);
        IndizesAnlegen(lauf.db);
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
        const bool ok = lauf.optionen.mitSachdaten ? DXFDateienAbschließen({&lauf.dat, &lauf.dxf}, &grund)
                                                   : DXFDateienAbschließen({&lauf.dxf}, &grund);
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
