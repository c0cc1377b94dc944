// The NAS window's own rules without the main window: the option rules of the import
// options dialog and of the window's intersection boxes as one table of transitions, and
// the table view's filter bar as a table of searches.
#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "support/testordner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window's intersection boxes as one text: MitNa, Flächenanpassung, quick Na, BS, BROB, LW.
std::string Fenster(const FormALKIS& f)
{
    std::string s;
    for (const QCheckBox* c : {f.chkMitNaBerechnung, f.chkMitFlächenAnpassung, f.chkQuickNaBerechnung,
                               f.chkQuickBSBerechnung, f.chkQuickBROBBerechnung, f.chkQuickLWBerechnung})
        s += char('0' + Wert01(c));
    return s;
}

std::string Dialog(const FormNasDarstellung& d)
{
    std::string s;
    for (const QCheckBox* c : {d.chkNaBerechnung, d.chkQuickNaBerechnung, d.chkQuickBSBerechnung,
                               d.chkQuickBROBBerechnung, d.chkQuickLWBerechnung})
        s += char('0' + Wert01(c));
    return s;
}

std::string Freigegeben(const std::vector<const QCheckBox*>& boxen)
{
    std::string s;
    for (const QCheckBox* c : boxen)
        s += c->isEnabled() ? '1' : '0';
    return s;
}

TEST(NASOptionsregeln, ÜbergängeVonDialogUndFenster)
{
    struct Fall
    {
        std::vector<const char*> schritte;   // "D:" a dialog box, "W:" a window box, "O<n>" an option
        const char* fenster;                 // MitNa FA Na BS BROB LW
        const char* dialog;                  // chkNaBerechnung and the dialog's four quick boxes
        const char* titel;                   // caption of option 2 (nullptr: unchecked)
        int export_, exportDxf;              // NASDirektExport, NASDirektExportDXF
    };
    const char* ohne = "Import direkt in den Katavo";
    const char* mit = "Import direkt in den Katavo mit Flächenanpassung an BF";
    const char* nurEine = "Import direkt in den Katavo ohne Flächenanpassung an BF";
    const Fall fälle[] = {
        {{}, "000000", "00000", ohne, 0, 0},
        // the dialog's computation switch and its quick modes
        {{"D:na"}, "110000", "10000", mit, 0, 0},
        {{"D:na", "D:na"}, "000000", "00000", ohne, 0, 0},
        {{"D:na", "D:qbs"}, "100100", "10100", nurEine, 0, 0},
        {{"D:na", "D:qna"}, "101000", "11000", nurEine, 0, 0},
        {{"D:na", "D:qbrob"}, "100010", "10010", nurEine, 0, 0},
        {{"D:na", "D:qlw"}, "100001", "10001", nurEine, 0, 0},
        {{"D:na", "D:qbs", "D:qlw"}, "100001", "10001", nurEine, 0, 0},
        {{"D:na", "D:qbs", "D:qbs"}, "110000", "10000", mit, 0, 0},
        {{"D:na", "D:qna", "D:na"}, "000000", "00000", ohne, 0, 0},
        // the options
        {{"D:na", "D:qna", "O3"}, "000000", "00000", ohne, 0, 0},
        {{"D:na", "O2"}, "110000", "10000", mit, 0, 0},
        {{"O0"}, "000000", "00000", ohne, 1, 0},
        {{"O1"}, "000000", "00000", ohne, 1, 1},
        {{"O1", "O0"}, "000000", "00000", ohne, 1, 0},
        {{"O1", "O2"}, "000000", "00000", ohne, 0, 0},
        {{"O0", "O3"}, "000000", "00000", ohne, 0, 0},
        // the window's own boxes: at most one quick mode, the adjustment exactly without one
        {{"W:na"}, "110000", "00000", ohne, 0, 0},
        {{"W:na", "W:qbrob"}, "100010", "00000", ohne, 0, 0},
        {{"W:na", "W:qbrob", "W:qna"}, "101000", "00000", ohne, 0, 0},
        {{"W:na", "W:qbrob", "W:qbrob"}, "110000", "00000", ohne, 0, 0},
        {{"W:na", "W:qbrob", "W:fa"}, "110000", "00000", ohne, 0, 0},
        {{"W:na", "W:fa"}, "110000", "00000", ohne, 0, 0},
        {{"W:na", "W:qlw", "W:na"}, "000000", "00000", ohne, 0, 0},
    };
    for (const Fall& fall : fälle) {
        std::string name;
        for (const char* s : fall.schritte)
            name += std::string(s) + " ";
        SCOPED_TRACE(name);
        FormALKIS f{NASHauptfensterZugang{}};
        FormNasDarstellung d(&f);
        const std::map<std::string, QAbstractButton*> knöpfe{
            {"D:na", d.chkNaBerechnung},         {"D:qna", d.chkQuickNaBerechnung},
            {"D:qbs", d.chkQuickBSBerechnung},   {"D:qbrob", d.chkQuickBROBBerechnung},
            {"D:qlw", d.chkQuickLWBerechnung},   {"W:na", f.chkMitNaBerechnung},
            {"W:fa", f.chkMitFlächenAnpassung},  {"W:qna", f.chkQuickNaBerechnung},
            {"W:qbs", f.chkQuickBSBerechnung},   {"W:qbrob", f.chkQuickBROBBerechnung},
            {"W:qlw", f.chkQuickLWBerechnung},   {"O0", d.NASOption[0]},
            {"O1", d.NASOption[1]},              {"O2", d.NASOption[2]},
            {"O3", d.NASOption[3]}};
        for (const char* s : fall.schritte) {
            QAbstractButton* k = knöpfe.at(s);
            ASSERT_TRUE(k->isEnabled()) << s << " is disabled at this point";
            k->click();
        }
        EXPECT_EQ(Fenster(f), fall.fenster);
        EXPECT_EQ(Dialog(d), fall.dialog);
        EXPECT_EQ(d.NASOption[2]->text().toStdString(), fall.titel);
        EXPECT_EQ(int(NASDirektExport), fall.export_);
        EXPECT_EQ(int(NASDirektExportDXF), fall.exportDxf);
        // The quick modes can be chosen exactly while the computation is on, in both places.
        const std::string an = Wert01(f.chkMitNaBerechnung) ? "1111" : "0000";
        EXPECT_EQ(Freigegeben({f.chkQuickNaBerechnung, f.chkQuickBSBerechnung, f.chkQuickBROBBerechnung,
                               f.chkQuickLWBerechnung}),
                  an);
        // The hatching options of the two exports always agree.
        EXPECT_EQ(Wert01(f.chkSQLGGmitSchraffur), Wert01(f.chkALKISDXFmitSchraffur));
    }
}

TEST(NASOptionsregeln, ExportwahlGibtDieSchraffurUndDieDXFBeschriftungFrei)
{
    FormALKIS f{NASHauptfensterZugang{}};
    FormNasDarstellung d(&f);
    d.NASOption[0]->click();
    EXPECT_TRUE(d.chkSQLGGmitSchraffur->isEnabled());
    EXPECT_TRUE(d.chkSQLGGmitSchraffur->isChecked());
    EXPECT_FALSE(d.chkSQLDXFmitSachdaten->isEnabled());
    d.chkSQLGGmitSchraffur->click();
    EXPECT_EQ(Wert01(f.chkSQLGGmitSchraffur), 0);
    EXPECT_EQ(Wert01(f.chkALKISDXFmitSchraffur), 0);
    d.NASOption[1]->click();
    EXPECT_FALSE(d.chkSQLGGmitSchraffur->isEnabled());
    EXPECT_EQ(Wert01(f.chkALKISDXFmitSchraffur), 1);
    ASSERT_TRUE(d.chkSQLDXFmitSachdaten->isEnabled());
    d.chkSQLDXFmitSachdaten->click();
    d.FormNasEinlesen_Click();
    EXPECT_EQ(DXFmitSachdaten, 1);
    EXPECT_EQ(DXFmitPunktnummer, 0);
    EXPECT_FALSE(NASDirektNachKatavo);
    EXPECT_TRUE(NASDirektExportDXF);
    EXPECT_TRUE(f.Timer1->isActive());
    f.Timer1->stop();
}

TEST(NASOptionsregeln, DieFensterschraffurFolgtDemGezeigtenHäkchen)
{
    // The dialog's "mit Schraffur Gebäude" starts ticked: choosing an export and pressing
    // the import button give both hatching options of the window the state it shows, with
    // the window's options clear before.
    struct Fall
    {
        const char* name;
        std::vector<int> klicks;   // 0 to 3 an option, 4 the hatching box, 5 the import button
        int nachWahl;              // the window's options after the clicks before the import button
        int nachImport;
    };
    const Fall fälle[] = {
        {"Geograf", {0}, 1, 1},
        {"DXF", {1}, 1, 1},
        {"Geograf, Schraffur aus", {0, 4}, 0, 0},
        {"Geograf, Schraffur aus und an", {0, 4, 4}, 1, 1},
        {"Geograf, dann Katavo", {0, 2}, 0, 0},
        {"ohne Wahl", {}, 0, 1},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        FormALKIS f{NASHauptfensterZugang{}};
        Setzen01(f.chkSQLGGmitSchraffur, 0);
        ASSERT_EQ(Wert01(f.chkALKISDXFmitSchraffur), 0);
        FormNasDarstellung d(&f);
        NASDialogAusführer = [&](QDialog& dlg) {
            dlg.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            for (int k : fall.klicks) {
                QAbstractButton* b = k < 4 ? static_cast<QAbstractButton*>(d.NASOption[k]) : d.chkSQLGGmitSchraffur;
                EXPECT_TRUE(b->isEnabled()) << k;
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            }
            EXPECT_EQ(d.chkSQLGGmitSchraffur->isChecked(), fall.nachImport == 1);
            EXPECT_EQ(Wert01(f.chkSQLGGmitSchraffur), fall.nachWahl);
            EXPECT_EQ(Wert01(f.chkALKISDXFmitSchraffur), fall.nachWahl);
            QTest::mouseClick(d.FormNasEinlesen, Qt::LeftButton);
            return dlg.result();
        };
        d.Ausführen();
        NASDialogAusführer = nullptr;
        EXPECT_FALSE(NASImportAbbruch);
        EXPECT_TRUE(f.Timer1->isActive());
        f.Timer1->stop();
        EXPECT_EQ(Wert01(f.chkSQLGGmitSchraffur), fall.nachImport);
        EXPECT_EQ(Wert01(f.chkALKISDXFmitSchraffur), fall.nachImport);
    }
}

TEST(NASOptionsregeln, DerImportknopfOhneÄnderungFührtInDenKatavo)
{
    FormALKIS f{NASHauptfensterZugang{}};
    f.sevTabStripAlkis->setCurrentIndex(2);
    const std::string vorher = Fenster(f);
    FormNasDarstellung d(&f);
    d.FormNasEinlesen_Click();
    EXPECT_FALSE(NASImportAbbruch);
    EXPECT_TRUE(NASDirektNachKatavo);
    EXPECT_FALSE(NASDirektExport);
    EXPECT_FALSE(NASDirektExportDXF);
    EXPECT_EQ(DXFmitSachdaten, 0);
    EXPECT_EQ(DXFmitPunktnummer, 0);
    EXPECT_EQ(Fenster(f), vorher);
    EXPECT_EQ(f.sevTabStripAlkis->currentIndex(), 0);
    EXPECT_TRUE(f.Timer1->isActive());
    f.Timer1->stop();

    // Abbruch, and the close box alike, leave the job driver off.
    FormNasDarstellung zu(&f);
    NASDialogAusführer = [](QDialog& dlg) {
        dlg.reject();
        return int(QDialog::Rejected);
    };
    zu.Ausführen();
    NASDialogAusführer = nullptr;
    EXPECT_TRUE(NASImportAbbruch);
    EXPECT_FALSE(f.Timer1->isActive());
}

// The dialog opens on its import button, and Tab walks the controls in the dialog's own order
// and round to the first again; Shift+Tab goes back. Of the option group Tab reaches the chosen
// option only, at the group's place (the arrow keys move within the group). Every control is
// enabled here: Tab passes a locked one by, and which ones the choices lock is the rules'
// matter above.
TEST(NASOptionsregeln, TabGehtDieReiheDesDialogs)
{
    for (const int gewählt : {2, 0, 3}) {
        SCOPED_TRACE(gewählt);
        FormALKIS f{NASHauptfensterZugang{}};
        FormNasDarstellung d(&f);
        d.NASOption[gewählt]->setChecked(true);
        for (QWidget* w : d.findChildren<QWidget*>())
            w->setEnabled(true);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        const QStringList reihe = {"FormNasEinlesen", "chkNaBerechnung", "chkQuickNaBerechnung", "chkQuickBSBerechnung",
                                   "chkSQLGGmitSchraffur", "chkKatavoSuchbegriffGemarkung", "FormNasEinlesenAbbruch",
                                   "chkQuickBROBBerechnung", QStringLiteral("NASOption%1").arg(gewählt),
                                   "chkSQLDXFmitPunktbeschriftung", "chkSQLDXFmitSachdaten", "chkWriteAlkisProtokolldatei",
                                   "chkQuickLWBerechnung", "FormNasEinlesen"};
        QStringList gegangen;
        for (qsizetype i = 0; i < reihe.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr) << gegangen.join(' ').toStdString();
            gegangen << w->objectName();
            if (i + 1 < reihe.size())
                QTest::keyClick(w, Qt::Key_Tab);
        }
        EXPECT_EQ(gegangen, reihe);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.chkQuickLWBerechnung);
    }
}

// ---- the filter bar ---------------------------------------------------------------------------

class NASFilterleiste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_filter.sqlite");
        ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
        ALKISDatenbank.Ausführen(QStringLiteral(
            "CREATE TABLE \"Probe\" (\"name\" TEXT, \"zahl\" DOUBLE);"
            "INSERT INTO \"Probe\" VALUES ('Abend', 99), ('abc', 100), ('xAb', 250), ('50% Anteil', 1000), "
            "('50 Anteile', 7), ('t''est', 100.5), ('A_c', NULL), ('Abc', 12);"));
        f = std::make_unique<FormALKIS>(NASHauptfensterZugang{});
        f->ComboTbl->addItem(QStringLiteral("Probe"));
        f->ComboTbl->setCurrentText(QStringLiteral("Probe"));
        f->ComboTbl_Click();
    }
    void TearDown() override
    {
        f.reset();
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
    Testordner dir;
    std::unique_ptr<FormALKIS> f;
};

TEST_F(NASFilterleiste, PräfixFürTextUndVergleichFürZahlen)
{
    ASSERT_EQ(f->GridDAO->ZeilenAnzahl(), 8);
    struct Fall
    {
        const char* spalte;
        const char* text;
        std::vector<const char*> namen;   // the rows left, sorted
    };
    const Fall fälle[] = {
        {"name", "Ab", {"Abc", "Abend", "abc"}},                  // prefix, letter case as the engine's LIKE
        {"name", "", {"50 Anteile", "50% Anteil", "A_c", "Abc", "Abend", "abc", "t'est", "xAb"}},
        {"name", "50%", {"50% Anteil"}},                            // SQL's wildcards are plain letters
        {"name", "A_", {"A_c"}},
        {"name", "A*c", {"A_c", "Abc", "abc"}},                     // the user's "*" is the wildcard
        {"name", "t'", {"t'est"}},                                  // the marked lower-case letter of NAS ids
        {"name", "x' OR '1'='1", {}},                               // bound as a value, nothing else runs
        {"zahl", "100", {"50% Anteil", "abc", "t'est", "xAb"}},    // numbers compare as numbers
        {"zahl", "100.5", {"50% Anteil", "t'est", "xAb"}},
        {"zahl", "", {"50 Anteile", "50% Anteil", "A_c", "Abc", "Abend", "abc", "t'est", "xAb"}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(std::string(fall.spalte) + " " + fall.text);
        const int spalte = f->GridDAO->SpaltenNummer(QString::fromUtf8(fall.spalte));
        ASSERT_GT(spalte, 0);
        for (int i = 1; i <= f->GridDAO->SpaltenAnzahl(); ++i)
            f->GridDAO->SetzeFilterText(i, QString());
        f->GridDAO->SetzeFilterText(spalte, QString::fromUtf8(fall.text));
        f->GridDAO_ColumnSearch(spalte);
        QStringList namen;
        const int n = f->GridDAO->SpaltenNummer(QStringLiteral("name"));
        for (int z = 1; z <= f->GridDAO->ZeilenAnzahl(); ++z) {
            const auto t = f->GridDAO->ZelleUtf8(z, n);
            namen << QString::fromUtf8(t.data(), qsizetype(t.size()));
        }
        namen.sort();
        QStringList erwartet;
        for (const char* e : fall.namen)
            erwartet << QString::fromUtf8(e);
        erwartet.sort();
        EXPECT_EQ(namen, erwartet);
        EXPECT_EQ(f->GridDAO->FilterText(spalte), QString::fromUtf8(fall.text)) << "the bar keeps what was typed";
    }
    EXPECT_EQ(ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Probe\"")).Ganzzahl(), 8);
}

TEST_F(NASFilterleiste, EingabenInDieTabellenansichtÄndernNichts)
{
    const int n = f->GridDAO->SpaltenNummer(QStringLiteral("name"));
    ASSERT_GT(n, 0);
    const auto vorher = f->GridDAO->ZelleUtf8(1, n);
    const std::string alt(vorher.data(), vorher.size());
    f->GridDAO->model()->setData(f->GridDAO->model()->index(0, n - 1), QStringLiteral("neu"), Qt::EditRole);
    const auto nachher = f->GridDAO->ZelleUtf8(1, n);
    EXPECT_EQ(std::string(nachher.data(), nachher.size()), alt);
}

}  // namespace
