// The table view's search column: letters typed into the grid of the NAS window find the
// row by the key column of the shown table, whatever column the cursor is in.
#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "support/echte_fragen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QApplication>
#include <QComboBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NASSuchspalte : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_suche.sqlite");
        ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
        ALKISDatenbank.Ausführen(QStringLiteral(
            "CREATE TABLE AX_Flurstueck (id TEXT, flurstueckskennzeichen TEXT, flurstueckskennzeichenAlkis TEXT);"
            "INSERT INTO AX_Flurstueck VALUES ('a', '120100001000120000', '1201-001-00012'),"
            " ('b', '120200003000070000', '1202-003-00007'), ('c', '120100001000130002', '1201-001-00013');"
            "CREATE TABLE AX_Gebaeude (id TEXT, gebaeudekennzeichen TEXT, gebaeudekennzeichenAlkis TEXT);"
            "INSERT INTO AX_Gebaeude VALUES ('g1', 'x', 'G-1'), ('g2', 'y', 'G-2');"
            "CREATE TABLE Alkis (Flurstückskennzeichen TEXT, Name TEXT);"
            "INSERT INTO Alkis VALUES ('120100001000120000', 'Muster'), ('120100001000130002', 'Beispiel');"
            "CREATE TABLE AX_Wald (id TEXT, name TEXT); INSERT INTO AX_Wald VALUES ('w1', 'Heide'), ('w2', 'Forst');"));
        f = std::make_unique<FormALKIS>(NASHauptfensterZugang{});
        f->ComboTbl->addItems({QStringLiteral("AX_Flurstueck"), QStringLiteral("AX_Gebaeude"), QStringLiteral("Alkis"),
                               QStringLiteral("AX_Wald")});
    }
    void TearDown() override
    {
        f.reset();
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
    void Zeigen(const char* tabelle)
    {
        f->ComboTbl->setCurrentText(QString::fromUtf8(tabelle));
        f->ComboTbl_Click();
    }
    Testordner dir;
    std::unique_ptr<FormALKIS> f;
};

TEST_F(NASSuchspalte, KeyColumnOfTheShownTable)
{
    const std::pair<const char*, const char*> fälle[] = {{"AX_Flurstueck", "flurstueckskennzeichenAlkis"},
                                                         {"AX_Gebaeude", "gebaeudekennzeichenAlkis"},
                                                         {"Alkis", "Flurstückskennzeichen"},
                                                         {"AX_Wald", nullptr}};
    for (const auto& [tabelle, spalte] : fälle) {
        Zeigen(tabelle);
        EXPECT_EQ(f->GridDAO->Suchspalte(), spalte ? f->GridDAO->SpaltenNummer(QString::fromUtf8(spalte)) : 0) << tabelle;
        if (spalte) {
            EXPECT_GT(f->GridDAO->Suchspalte(), 0) << tabelle;
        }
    }
}

TEST_F(NASSuchspalte, TypedLettersFindTheParcelByItsKey)
{
    // The letters of one word must make one search however slowly this machine handles
    // each key: the interval is set far beyond any key handling for this test alone.
    const int intervall = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(3'600'000);
    const auto zurück = qScopeGuard([intervall] { QApplication::setKeyboardInputInterval(intervall); });
    Zeigen("AX_Flurstueck");
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    DataGrid* g = f->GridDAO;
    g->setFocus();
    // The cursor in the id column: the search still looks at the parcel key.
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::keyClicks(g, QStringLiteral("1201-001-00013"));
    EXPECT_EQ(g->AktuelleZeile(), 3);
    // A table without a key column searches the current column as before; the view's own
    // search has seen no letter yet, so "Fo" is a new word.
    Zeigen("AX_Wald");
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, 1));
    QTest::keyClicks(g, QStringLiteral("Fo"));
    EXPECT_EQ(g->AktuelleZeile(), 2);
}

// A compiled table of more than 5000 rows asks first; Return in the real box stops the view
// (the grid keeps what it showed), while an unattended run goes on and shows the table as
// before.
TEST_F(NASSuchspalte, ReturnAufDieFrageVorGroßerTabelleHältAn)
{
    ALKISDatenbank.Ausführen(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO Alkis SELECT printf('12010000100%05d0000', i), 'Name ' || i FROM n;"));
    Zeigen("AX_Wald");
    ASSERT_EQ(f->GridDAO->ZeilenAnzahl(), 2);
    const QString frage = QStringLiteral("Aufgrund der großen Datenmenge kann die Visualisierung der Tabelle \"Alkis\" "
                                         "zum Einfrieren des Programms führen!   \nWollen Sie die Visualisierung "
                                         "abbrechen?   ");
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "unattended" : "Return");
        BatchStill = still;
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        std::vector<EchteFragen::Box> boxen;
        if (still) {
            Zeigen("Alkis");
            for (const auto& e : Dienst().einträge)
                boxen.push_back({e.titel, e.text, QString(), e.antwort == Antwort::Ja ? "Ja" : "Nein", QString()});
        } else {
            EchteFragen echt;   // the real box, answered with Return
            Zeigen("Alkis");
            boxen = echt.boxen;
        }
        BatchStill = false;
        ASSERT_FALSE(boxen.empty());
        EXPECT_EQ(boxen.front().text, frage);
        EXPECT_EQ(boxen.front().titel, QStringLiteral("Orbisan"));
        EXPECT_EQ(boxen.front().geklickt, still ? "Nein" : "Ja");
        if (!still) {
            EXPECT_EQ(boxen.front().standard, "Ja");
        }
        EXPECT_EQ(f->GridDAO->ZeilenAnzahl(), still ? 5002 : 2);
        EXPECT_TRUE(f->isEnabled());
    }
}

}  // namespace
