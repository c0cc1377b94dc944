// Save-as: the kinds, the file each writes, the questions and the ways out.
#include "common/zitat.h"
#include "common/global.h"
#include "gridhilfe.h"
#include "gridtools/markierung.h"
#include "gridtools/speichernunter.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Speichern
{
    Testordner dir;
    std::unique_ptr<DataGrid> g = Fixture(QStringLiteral("eigentuemer"));
    QStringList status;
    QList<bool> panels;
    GridUmgebung u;
    Speichern()
    {
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        Dienst().texte.clear();
        Dienst().filterIndizes.clear();
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ImportDatei = Pfad("flur7.wldge");   // the file the grid was read from
        u.grid = g.get();
        u.status = [this](int panel, const QString& t) {
            if (panel == 2)
                status << t;
        };
        u.panels = [this](bool an) { panels << an; };
    }
    ~Speichern()
    {
        tempArbeitsverzeichnis.clear();
        ImportDatei.clear();
    }
    QString Pfad(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Wahl(const QString& datei, SpeichernArt art, std::initializer_list<Antwort> antworten = {})
    {
        Dienst().texte = {datei};
        Dienst().filterIndizes = {int(art)};
        Dienst().antworten = antworten;
        ALBDatenSpeichernUnter_Click(u);
    }
    QStringList Fragen() const { return MeldungsBoxen(); }
};

TEST(SpeichernUnter, ArtenUndZieldateien)
{
    EXPECT_EQ(SpeichernArten().size(), 7);
    EXPECT_EQ(SpeichernArten()[4], U("XML (*.xml)"));
    EXPECT_EQ(SpeichernZiel(U("/d/daten.2024/flur.txt"), SpeichernArt::Excel), U("/d/daten.2024/flur.xlsx"));
    EXPECT_EQ(SpeichernZiel(U("/d/daten.2024/flur"), SpeichernArt::Datenbank), U("/d/daten.2024/flur.sqlite"));
    EXPECT_EQ(SpeichernBasis(U("/d/flur.csv.txt")), U("/d/flur.csv"));
}

TEST(SpeichernUnter, GetippteEndungUndÜberschreibfrageZurGeschriebenenDatei)
{
    Speichern s;
    // The kind "Excel-TAB" writes flur.txt also when flur.csv was typed; flur.csv, which
    // exists, is neither asked about nor touched.
    Anlegen(s.Pfad("flur.csv"), "csv");
    s.Wahl(s.Pfad("flur.csv"), SpeichernArt::Tab);
    EXPECT_EQ(Bytes(s.Pfad("flur.csv")), QByteArray("csv"));
    EXPECT_TRUE(Bytes(s.Pfad("flur.txt")).startsWith("checkdruck\tID_GG\t"));
    EXPECT_EQ(ImportDatei, s.Pfad("flur7.wldge"));   // the data file is no export's
    EXPECT_EQ(s.Fragen(), (QStringList{U("Export-Spaltentrenner: TAB: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   ")}));
    EXPECT_EQ(s.status.last(), U("Datei ") + PfadText(s.Pfad("flur")) + U(".txt erzeugt   "));
    EXPECT_EQ(s.panels, (QList<bool>{false, true}));

    // Now flur.txt exists: the question names it; No keeps it.
    Anlegen(s.Pfad("flur.txt"), "alt");
    Dienst().einträge.clear();
    s.Wahl(s.Pfad("flur.csv"), SpeichernArt::Tab, {Antwort::Nein});
    EXPECT_EQ(s.Fragen(), (QStringList{U("Datei schon vorhanden!: Datei ") + PfadText(s.Pfad("flur.txt")) + U(" ersetzen?   ")}));
    EXPECT_EQ(Bytes(s.Pfad("flur.txt")), QByteArray("alt"));

    // Three selected rows: the second question counts them.
    s.g->SetzeAusgewählt(2, true);
    s.g->SetzeAusgewählt(3, true);
    s.g->SetzeAusgewählt(9, true);
    Dienst().einträge.clear();
    s.Wahl(s.Pfad("daten.2024/flur.txt"), SpeichernArt::Dollar);
    QDir().mkpath(s.Pfad("daten.2024"));
    s.Wahl(s.Pfad("daten.2024/flur.txt"), SpeichernArt::Dollar);
    EXPECT_TRUE(s.Fragen().contains(U("Katavo: Es werden alle (3) selektierten Datenzeilen ausgegeben! Weiter?   ")));
    EXPECT_EQ(Bytes(s.Pfad("daten.2024/flur.txt")).count("\r\n"), 4);
}

// Every kind with its filter text, the file it writes, its first question and its status
// text; without a selection no kind asks a second question.
TEST(SpeichernUnter, JedeArtMitFilterFrageUndStatus)
{
    EXPECT_EQ(SpeichernArten(), (QStringList{U("Geograf (*.out)"), U("Excel-TAB (*.txt)"), U("Excel-$ (*.txt)"),
                                             U("Excel (*.xlsx)"), U("XML (*.xml)"), U("Katavo (*.fil)"),
                                             U("Datenbank (*.sqlite)")}));
    struct Fall { SpeichernArt art; const char* endung; const char* frage; };
    const Fall fälle[] = {
        {SpeichernArt::Tab, ".txt", "Export-Spaltentrenner: TAB: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "},
        {SpeichernArt::Dollar, ".txt", "Export-Spaltentrenner: $: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "},
        {SpeichernArt::Excel, ".xlsx", "Katavo: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "},
        {SpeichernArt::Xml, ".xml", "Katavo: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "},
        {SpeichernArt::Katavo, ".fil", "Katavo: Es werden alle Daten exportiert! Weiter?   "},
        {SpeichernArt::Datenbank, ".sqlite", "Katavo: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   "},
    };
    for (const Fall& f : fälle) {
        Speichern s;
        s.Wahl(s.Pfad("k.2024.dat"), f.art);
        const QString ziel = s.Pfad("k.2024") + U(f.endung);
        EXPECT_EQ(SpeichernZiel(s.Pfad("k.2024.dat"), f.art), ziel) << f.endung;
        EXPECT_TRUE(QFile::exists(ziel)) << f.endung;
        EXPECT_EQ(s.Fragen(), QStringList{U(f.frage)}) << f.endung;
        ASSERT_FALSE(s.status.isEmpty()) << f.endung;
        EXPECT_EQ(s.status.last(), U("Datei ") + PfadText(s.Pfad("k.2024")) + U(f.endung) + U(" erzeugt   ")) << f.endung;
    }
    // The progress of three selected rows, rounded to the nearest percent: 2 of 3 is 67 %.
    Speichern d;
    for (int z : {2, 5, 7})
        d.g->SetzeAusgewählt(z, true);
    d.Wahl(d.Pfad("drei.txt"), SpeichernArt::Datenbank);
    EXPECT_EQ(d.status, (QStringList{U("33% exportiert  "), U("67% exportiert  "), U("100% exportiert  "),
                                     U("Datei ") + PfadText(d.Pfad("drei")) + U(".sqlite erzeugt   ")}));

    // The "$" kind has the TAB kind's heading line and rows with "$" between the fields
    // (a cell is quoted only when it holds its own kind's separator).
    Speichern t;
    t.Wahl(t.Pfad("t.txt"), SpeichernArt::Tab);
    const QByteArray tab = Bytes(t.Pfad("t.txt"));
    t.Wahl(t.Pfad("d.txt"), SpeichernArt::Dollar);
    const QByteArray dollar = Bytes(t.Pfad("d.txt"));
    EXPECT_EQ(dollar.left(dollar.indexOf("\r\n")), tab.left(tab.indexOf("\r\n")).replace('\t', '$'));
    EXPECT_EQ(dollar.count("\r\n"), tab.count("\r\n"));
}

TEST(SpeichernUnter, JedeArtSchreibtIhreDatei)
{
    Speichern s;
    s.Wahl(s.Pfad("a.txt"), SpeichernArt::Excel);
    EXPECT_TRUE(QFile::exists(s.Pfad("a.xlsx")));
    s.Wahl(s.Pfad("a.txt"), SpeichernArt::Xml);
    EXPECT_TRUE(Bytes(s.Pfad("a.xml")).startsWith("<?xml"));
    s.Wahl(s.Pfad("a.txt"), SpeichernArt::Datenbank);
    EXPECT_TRUE(Bytes(s.Pfad("a.sqlite")).startsWith("SQLite format 3"));
    EXPECT_EQ(s.status.last(), U("Datei ") + PfadText(s.Pfad("a")) + U(".sqlite erzeugt   "));
    Dienst().einträge.clear();
    s.g->SetzeAusgewählt(1, true);
    s.Wahl(s.Pfad("a.txt"), SpeichernArt::Katavo);
    // The grid file holds every row and asks no question about the selection.
    EXPECT_EQ(s.Fragen(), (QStringList{U("Katavo: Es werden alle Daten exportiert! Weiter?   ")}));
    DataGrid zurück;
    ASSERT_TRUE(zurück.DateiLaden(s.Pfad("a.fil")));
    EXPECT_EQ(zurück.ZeilenAnzahl(), 20);
}

TEST(SpeichernUnter, WegeHinausOhneDatei)
{
    Speichern s;
    // An empty grid.
    auto leer = Grid({U("Name")});
    s.u.grid = leer.get();
    ALBDatenSpeichernUnter_Click(s.u);
    EXPECT_EQ(s.Fragen(), (QStringList{U("Katavo: In der ALB-Datei wurden keine Flurstücke vorgefunden!   ")}));
    EXPECT_EQ(s.panels, (QList<bool>{false, true}));
    s.u.grid = s.g.get();

    // Cancelled dialog, a No to the first question.
    s.Wahl(QString(), SpeichernArt::Xml);
    s.Wahl(s.Pfad("b.xml"), SpeichernArt::Xml, {Antwort::Nein});
    EXPECT_FALSE(QFile::exists(s.Pfad("b.xml")));

    // A failed write: the command's error box, no status text, the old file kept.
    Anlegen(s.Pfad("datei"), "x");
    s.status.clear();
    Dienst().einträge.clear();
    s.Wahl(s.Pfad("datei/flur.xml"), SpeichernArt::Xml);
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.back().titel, U("Katavo: ALB speichern"));
    EXPECT_TRUE(Dienst().LetzterText().startsWith(U("Fehler: [")));
    EXPECT_TRUE(Dienst().LetzterText().endsWith(U("Bei weiteren Problemen wenden Sie sich bitte an den Programmautor!   ")));
    EXPECT_TRUE(s.status.isEmpty() || !s.status.last().contains(U("erzeugt")));
    EXPECT_EQ(s.panels.last(), true);
}

TEST(SpeichernUnter, GeografÜberDenHaken)
{
    Speichern s;
    s.Wahl(s.Pfad("g.out"), SpeichernArt::Geograf);
    EXPECT_TRUE(Dienst().LetzterText().contains(U("noch nicht verfügbar")));

    int ausgaben = 0;
    int art = 4;
    GeografExport().optionen = [&](int* a) {
        *a = art;
        return true;
    };
    QString basis;
    GeografExport().ausgabe = [&](DataGrid&, const QString& b) {
        ++ausgaben;
        basis = b;
    };
    // Stempel-B: sorted by stamp number descending, the selection becomes the markers.
    const int m = MarkerSpalte(*s.g);
    s.g->SetzeZelle(4, U("ID_GG"), U("1"));
    s.g->SetzeHäkchen(4, m, true);
    s.g->SetzeZelle(12, U("ID_GG"), U("2"));
    s.g->SetzeHäkchen(12, m, true);
    s.g->SetzeAusgewählt(1, true);
    Dienst().einträge.clear();
    s.Wahl(s.Pfad("g.out"), SpeichernArt::Geograf);
    EXPECT_EQ(ausgaben, 1);
    EXPECT_EQ(s.g->AnzahlAusgewählt(), 2);
    EXPECT_EQ(s.g->Zelle(1, U("ID_GG")), U("2"));
    EXPECT_TRUE(s.g->Ausgewählt(1));
    EXPECT_EQ(Dienst().LetzterText(), U("Es werden alle (2) selektierten Datenzeilen ausgegeben! Weiter?   "));
    EXPECT_EQ(basis, s.Pfad("g"));
    EXPECT_EQ(ImportDatei, s.Pfad("flur7.wldge"));

    // Without markers the stamp export asks about all rows; No writes nothing.
    Dienst().antworten = {Antwort::Ja};
    MarkierungenLöschen(s.u);
    s.Wahl(s.Pfad("g.out"), SpeichernArt::Geograf, {Antwort::Nein});
    EXPECT_EQ(Dienst().LetzterText(), U("Es werden alle (20) Datenzeilen ausgegeben! Weiter?   "));
    EXPECT_EQ(ausgaben, 1);
    GeografExport() = {};
}

}  // namespace
