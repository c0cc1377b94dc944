// Legacy Access files opened from the main window as the user opens them (named on the
// command line, "Ja" to the offer to load it): a damaged one, on which the MDB library
// crashes, is refused with a message that names it escaped; the program goes on, and the
// rows the grid held stay as they were.
#include "nasfenster_hilfe.h"

#include "common/zitat.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/spalten.h"
#include "nasimport/window/FormALKIS.h"
#include "support/takte.h"

#include <memory>

namespace {

QString U(const char16_t* t) { return QString::fromUtf16(t); }

const char16_t* const kName = u"a&b\x1b]0;x\x07\n\x202eq";
const char16_t* const kGezeigt = u"a&amp;b&#x1B;]0;x&#x7;&#xA;&#x202E;q";

class MdbImFenster : public ::testing::Test
{
protected:
    void SetUp() override { daten = NASHauptfensterEinrichten(p); }
    void TearDown() override
    {
        angebot.reset();
        NASFensterAufräumen(fenster);
        ImportDatei.clear();
        SchalterZurücksetzen();
    }

    // The fixture `vorlage` under a hostile name, opened through a new main window whose
    // grid holds a row of the user's; answers once the offer's tick has loaded it.
    void Öffnen(const char* vorlage)
    {
        pfad = daten + QLatin1Char('/') + U(kName) + QStringLiteral(".mdb");
        ASSERT_TRUE(QFile::copy(Testdaten("/database/") + QString::fromLatin1(vorlage), pfad));
        Dienst().antworten.push_back(Antwort::Ja);
        StartUmgebung u = p.Umgebung({pfad});
        u.argumentBytes = {QFile::encodeName(pfad)};
        u.arbeitsordner = daten;
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        angebot = std::make_unique<Takt>(fenster->Timer1);
        ASSERT_TRUE(fenster->Form_Load(u).ok) << Texte().join("|").toStdString();
        DataGrid& g = *fenster->GridKatavo;
        GridSpaltenAnlegen(g, DateiTypWLDGE);
        g.SetzeSperre(false);
        g.SetzeZelle(g.ZeileHinzufügen(), QStringLiteral("Flurstück"), QStringLiteral("00012/0003"));
        g.SetzeZelle(g.ZeileHinzufügen(), QStringLiteral("Flurstück"), QStringLiteral("00012/0004"));
        g.Aktualisieren();
        ASSERT_TRUE(angebot->Abwarten()) << Texte().join("|").toStdString();
    }

    void AbgelehntPrüfen(const char* vorlage)
    {
        Öffnen(vorlage);
        const QString erwartet = QStringLiteral("Fehler: [Die Datei '") + PfadText(daten) + QLatin1Char('/') + U(kGezeigt) +
                                 QStringLiteral(".mdb' ist beschädigt und kann nicht gelesen werden.]\n"
                                                "Die ausgewählte Datei wurde nicht geöffnet!   ");
        EXPECT_TRUE(Texte().contains(erwartet)) << erwartet.toStdString() << "\n--\n" << Texte().join("|").toStdString();
        const DataGrid& g = *fenster->GridKatavo;
        EXPECT_EQ(g.ZeilenAnzahl(), 2);
        EXPECT_EQ(g.Zelle(1, QStringLiteral("Flurstück")), QStringLiteral("00012/0003"));
        EXPECT_EQ(g.Zelle(2, QStringLiteral("Flurstück")), QStringLiteral("00012/0004"));
        FormALKIS* f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(ALKISDatenbank.IstOffen());
    }

    Programmordner p;
    QString daten;
    QString pfad;
    std::unique_ptr<FormDatenbank> fenster;
    std::unique_ptr<Takt> angebot;
};

// The library reads far outside the file while it reads the catalogue.
TEST_F(MdbImFenster, EinBeschädigterKatalogIstEinFehler) { AbgelehntPrüfen("punkte_alt_katalog_kaputt.mdb"); }

// The library reads past the table's definition while it reads the indexes.
TEST_F(MdbImFenster, BeschädigteIndexeSindEinFehler) { AbgelehntPrüfen("punkte_alt_index_kaputt.mdb"); }

}  // namespace
