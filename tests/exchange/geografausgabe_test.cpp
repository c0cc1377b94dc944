// The grid-row export to GEOgraf: the options dialog, the value forms of the presets, the
// stamp layout, the run with its faults, the main window's save-as and the round trip of
// every written file through the reader.
#include "common/zitat.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "database/dao.h"
#include "exchange/FormExportGG.h"
#include "exchange/geograf_optionen.h"
#include "exchange/geograf_registrieren.h"
#include "exchange/geografausgabe.h"
#include "gridtools/speichernunter.h"
#include "exchange/ggvis.h"
#include "exchange/grafbat_zerlegen.h"
#include "exchange/stempel.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace {

// The options as the main window starts them.
void OptionenZurücksetzen()
{
    GGEbene = 0;
    GGArt = 1;
    GGAlsStempel = true;
    GGAusgabeArt = 0;
    GGEineZeileProFlstGbb = false;
    GGExportAbbruch = false;
    GGOhneDialog = false;
    GGSpaltenAnzahl = 0;
    GGSpalten.clear();
    GGMeridianKZ.clear();
}

void SpaltenSetzen(const QStringList& schlüssel)
{
    GGSpalten.clear();
    const QStringList& alle = GGSpaltenSchlüssel();
    for (const QString& k : schlüssel)
        GGSpalten << GGEintrag(int(alle.indexOf(k)), k);
    GGSpaltenAnzahl = int(GGSpalten.size());
}

QStringList Einträge(const QListWidget* l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        s << l->item(i)->text();
    return s;
}

const QStringList GridSchlüssel = QStringLiteral(
    "Gemarkung,Flur,Flurstück,Fläche,Grundbuchblatt,BVNR,Anteil_Grundstück,Name,Namenszusatz,Rechtswert,Hochwert,"
    "checkdruck,ID_GG").split(QLatin1Char(','));

// A grid with the columns above; each row a TAB-separated line in that order.
void GridFüllen(DataGrid& g, const QStringList& zeilen)
{
    g.AllesLeeren();
    for (const QString& k : GridSchlüssel)
        g.SpalteHinzufügen(k, k, 1000, 0, true, k == QStringLiteral("checkdruck") ? SpaltenArt::Häkchen : SpaltenArt::Text);
    for (const QString& z : zeilen)
        g.ZeileHinzufügen(z);
}

QStringList DateiZeilen(const QString& pfad)
{
    QString s = QString::fromLatin1(Bytes(pfad));
    EXPECT_TRUE(s.isEmpty() || s.endsWith(U("\r\n"))) << pfad.toStdString();
    s.chop(2);
    return s.isEmpty() ? QStringList() : s.split(U("\r\n"));
}

GeografUmgebung Umgebung(QStringList* status = nullptr)
{
    GeografUmgebung u;
    u.datum = [] { return U("13.12.2026"); };
    u.zeit = [] { return U("23:59:01"); };
    if (status)
        u.status = [status](const QString& t) { *status << t; };
    return u;
}

qint64 Anzahl(const QString& db, const char* sql)
{
    Datenbank d = Datenbank::Öffnen(db, true);
    const qint64 n = d.Einzelwert(QString::fromUtf8(sql)).Ganzzahl();
    d.Schließen();
    return n;
}

// Reads a written file back: one row per record line and none of its line ends open.
void RundreiseLesen(const QString& out, qint64 pk, qint64 tx, qint64 li = 0, qint64 pos = 0)
{
    Testordner dir;
    const QString db = dir.filePath(U("s.sqlite"));
    ASSERT_EQ(GGVis(out, db), QString());
    EXPECT_EQ(Anzahl(db, "SELECT count(*) FROM GGPK"), pk);
    EXPECT_EQ(Anzahl(db, "SELECT count(*) FROM GGTE"), tx);
    EXPECT_EQ(Anzahl(db, "SELECT count(*) FROM GGLI"), li);
    EXPECT_EQ(Anzahl(db, "SELECT count(*) FROM GGSCH"), pos);
    EXPECT_EQ(Anzahl(db, "SELECT count(*) FROM GGLI WHERE PK1yx IS NULL OR PK2yx IS NULL"), 0);
}

}  // namespace

TEST(FormExportGG, FelderUndVorgaben)
{
    OptionenZurücksetzen();
    struct Fall { const char* text; const char* zahl; const char* meridian; };
    const Fall fälle[] = {{"-5", "5", "-5"},      {"abc", "0", ""},    {"", "0", ""},     {"3.5", "3", "4"},
                          {"2.5", "2", "2"},    {"0", "0", ""},      {"40000", "40000", "40000"}, {"-5.5", "6", "-6"}};
    for (const Fall& f : fälle) {
        EXPECT_EQ(GGZahlfeldNormalisieren(U(f.text)), U(f.zahl)) << f.text;
        EXPECT_EQ(GGMeridianAusFeld(U(f.text)), U(f.meridian)) << f.text;
    }

    FormExportGG d;
    EXPECT_EQ(d.ListAlleSpalten->count(), 30);
    EXPECT_EQ(GGMeridianKZ, U("3"));
    EXPECT_TRUE(d.chkAllesEineZeile->isChecked());
    EXPECT_TRUE(d.chkFührendeNullenEntfernen->isChecked());
    // A click numbers from 01; Flurstück sets the kind 233 over a typed one.
    d.txtGGArt->setText(U("7"));
    d.ListAlleSpalten_Click(14);
    d.ListAlleSpalten_Click(0);
    EXPECT_EQ(Einträge(d.ListAusgabeSpalten), (QStringList{U("15 Flurstück"), U("01 Landkreis")}));
    EXPECT_EQ(d.txtGGArt->text(), U("233"));
    d.ListAusgabeSpalten_Click(1);
    EXPECT_EQ(Einträge(d.ListAusgabeSpalten), QStringList{U("15 Flurstück")});
    d.cmdAllesAuswählen_Click();
    EXPECT_EQ(d.ListAusgabeSpalten->count(), 30);
    EXPECT_EQ(d.ListAusgabeSpalten->item(0)->text(), U("00 Landkreis"));
    EXPECT_EQ(d.ListAusgabeSpalten->item(29)->text(), U("29 Hochwert"));
    d.cmdAL_Click();
    EXPECT_EQ(Einträge(d.ListAusgabeSpalten), (QStringList{U("20 Name"), U("16 Fläche")}));
    // Typing is normalised at once; the meridian code follows its field.
    d.txtGGEbene->setText(U("-5"));
    EXPECT_EQ(d.txtGGEbene->text(), U("5"));
    d.txtGGMKZ->setText(U("2.5"));
    EXPECT_EQ(GGMeridianKZ, U("2"));
    d.txtGGMKZ->setText(U("0"));
    EXPECT_EQ(GGMeridianKZ, U(""));
    // 40000 does not fit: the field keeps it, the kind stays as it was.
    d.txtGGArt->setText(U("40000"));
    d.cmdWeiter_Click();
    EXPECT_EQ(GGArt, 1);
    EXPECT_EQ(GGEbene, 5);
    EXPECT_FALSE(GGExportAbbruch);
    EXPECT_EQ(GGSpalten, (QStringList{U("20 Name"), U("16 Fläche")}));
    EXPECT_EQ(GGSpaltenAnzahl, 2);
}

TEST(FormExportGG, StempelvorgabeBleibtUndRahmenSchliessenIstAbbruch)
{
    OptionenZurücksetzen();
    const QStringList stempel = {U("14 Flurstück"), U("16 Fläche"), U("10 Grundbuchblatt"), U("11 BVNR"),
                                 U("13 Anteil_Grundstück"), U("20 Name"), U("21 Namenszusatz")};
    {
        FormExportGG d;
        d.optAusgabeBeschreibung_Click(3);
        EXPECT_TRUE(GGOhneDialog);
        EXPECT_EQ(Einträge(d.ListAusgabeSpalten), stempel);
        d.ListAusgabeSpalten_Click(0);
        d.cmdWeiter_Click();
    }
    {
        // Reopened: the remembered stamp preset shows its seven entries again.
        FormExportGG d;
        EXPECT_EQ(Einträge(d.ListAusgabeSpalten), stempel);
        EXPECT_TRUE(d.optAusgabeBeschreibung[3]->isChecked());
        d.optAusgabeBeschreibung_Click(1);
        d.reject();   // the frame's close button
        EXPECT_TRUE(GGExportAbbruch);
        EXPECT_EQ(GGAusgabeArt, 1);
        EXPECT_FALSE(GGOhneDialog);
    }
}

TEST(GeografAusgabe, WerteDerVorgaben)
{
    OptionenZurücksetzen();
    struct Fall { int vorgabe; bool ohneNullen; int spalten; const char* schlüssel; const char* wert; const char* ergebnis; };
    const Fall fälle[] = {
        {2, true, 2, "Flurstück", "00012/0000", "Flurstück 12"},
        {2, true, 2, "Flurstück", "00012/0003", "Flurstück 12/3"},
        {2, true, 2, "Fläche", "000001234.00", "Fläche 1234m²"},
        {2, true, 2, "Grundbuchblatt", "0004711", "Grbl. 4711"},
        {2, true, 2, "Name", "Meier, Anna", "Meier, Anna"},
        {2, true, 2, "Rechtswert", "412345.67", "Rechtswert 412345.67m"},
        {2, false, 2, "Flur", "012", "Flur 012"},
        {0, true, 1, "Flurstück", "12/3", "12_3"},
        {0, true, 1, "Flurstück", "00012/0000", "12"},
        {0, true, 2, "Flurstück", "12/3", "12/3"},
        {0, false, 1, "Flurstück", "12", "12"},
        {0, true, 1, "Flur", "0012", "12"},
        {0, true, 1, "BVNR", "", "0"},
        {1, true, 2, "Name", "", "Name "},
        {1, true, 2, "Fläche", "1234", "Fläche 1234m²"},
        {1, true, 2, "Hochwert", "5812345.89", "Hochwert 5812345.89m"},
    };
    for (const Fall& f : fälle) {
        GGAusgabeArt = f.vorgabe;
        GGAlsStempel = f.ohneNullen;
        GGSpaltenAnzahl = f.spalten;
        EXPECT_EQ(GeografWertFormatieren(U(f.schlüssel), U(f.wert)), U(f.ergebnis)) << f.vorgabe << " " << f.wert;
    }
}

TEST(GeografAusgabe, FlaecheInHektarArQuadratmeter)
{
    struct Fall { const char* wert; const char* ha; const char* a; const char* qm; };
    const Fall fälle[] = {{"12345", "1", "23", "45"}, {"567", "", "5", "67"},      {"7", "", "", "7"},
                          {"1000000", "100", "00", "00"}, {"1234.5", "", "12", "35"}, {"0.4", "", "", ""},
                          {"", "", "", ""},           {"000001234.00", "", "12", "34"},
                          // Each bound of the three bands and one below it.
                          {"10000", "1", "00", "00"}, {"9999", "", "99", "99"},   {"100", "", "1", "00"},
                          {"99", "", "", "99"},       {"1", "", "", "1"}};
    for (const Fall& f : fälle)
        EXPECT_EQ(StempelFläche(U(f.wert)), (QStringList{U(f.ha), U(f.a), U(f.qm)})) << f.wert;
}

TEST(GeografAusgabe, EinzeltexteMitFehlerlisteUndLuecken)
{
    OptionenZurücksetzen();
    Testordner dir;
    const QString basis = dir.filePath(U("j.doe/export"));
    QDir().mkpath(dir.filePath(U("j.doe")));
    GGMeridianKZ = U("3");
    SpaltenSetzen({U("Flurstück"), U("Name"), U("Fläche")});
    GGAusgabeArt = 2;
    DataGrid g;
    GridFüllen(g, {U("Adorf\t1\t00012/0003\t000001234.00\t\t\t\tMeier\t\t412345.67\t5812345.89"),
                   U("Adorf\t1\t13\t5\t\t\t\t\t\t0\t5812345.89"),
                   U("Adorf\t2\t14/1\t5\t\t\t\t\t\tabc\t5812345.89"),
                   U("Adorf\t2\t15\t5\t\t\t\t\t\t\t"),
                   U("Bdorf\t3\t16\t\t\t\t\t \t\t412000\t5812000")});
    QStringList status;
    Dienst().einträge.clear();
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung(&status)));
    const QStringList z = DateiZeilen(basis + U(".out"));
    ASSERT_EQ(z.size(), 8 + 4 + 3);
    EXPECT_EQ(z[4], U("* erstellt am: 13.12.2026, Uhrzeit: 23:59:01"));
    EXPECT_EQ(z[7], U("PAR: \"zvautneu.art\",\"zvautal.sym\",\"GEOGRAF\", 500"));
    // The text record of the single-text layout, with its lone quote at the end.
    EXPECT_EQ(z[8], U("TE1: ,0.1, 3412345.67, 5812345.89, 3412345.67, 5812345.89, 100, 0, 0, 0, 0, , 0, , , , , , \""));
    EXPECT_EQ(z.mid(9, 3), (QStringList{U("  TX1: Flurstück 12/3"), U("  TX1: Meier"), U("  TX1: Fläche 1234m²")}));
    // Rows 2 to 4 use up their numbers; a blank name gives no text line, a blank area
    // without leading zeros reads as 0.
    EXPECT_TRUE(z[12].startsWith(U("TE5: ,0.1, 3412000, 5812000,"))) << z[12].toStdString();
    EXPECT_EQ(z.mid(13), (QStringList{U("  TX5: Flurstück 16"), U("  TX5: Fläche 0m²")}));
    EXPECT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().LetzterText(),
              U("Es wurden 3 Flurstücke ohne Georeferenzierung vorgefunden! Ihre Ausgabe wurde übersprungen!   "));
    EXPECT_EQ(status.last(), U("Datei ") + PfadText(basis) + U(".out erzeugt   "));
    EXPECT_EQ(status.first(), U("0% ausgelesen  "));

    // The error list is only ever appended to.
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    const QStringList err = DateiZeilen(basis + U(".out.err"));
    ASSERT_EQ(err.size(), 6);
    EXPECT_EQ(err[0], U("Gemarkung Adorf, Flur 1, Flurstück 13 ohne Georeferenzierung!"));
    EXPECT_EQ(err[3], err[0]);
    RundreiseLesen(basis + U(".out"), 0, 5);

    // A selection writes only the selected rows; an empty grid an empty file.
    g.SetzeAusgewählt(5, true);
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    EXPECT_EQ(DateiZeilen(basis + U(".out")).size(), 11);
    // Only blank values: the TE line alone.
    GGAusgabeArt = 0;
    SpaltenSetzen({U("Name")});
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    EXPECT_EQ(DateiZeilen(basis + U(".out")).size(), 9);
    g.ZeilenLeeren();
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    EXPECT_EQ(Bytes(basis + U(".out")), QByteArray());
}

// The error list names each parcel by its own text: a character outside Windows-1252 by its
// reference, the escape's "&" and a control character escaped, so that "Chóśebuz" and
// "Chó?ebuz" stay two lines.
TEST(GeografAusgabe, FehlerlisteNenntJedenWertMitSeinemText)
{
    OptionenZurücksetzen();
    Testordner dir;
    const QString basis = dir.filePath(U("export"));
    SpaltenSetzen({U("Name")});
    GGAusgabeArt = 2;
    DataGrid g;
    GridFüllen(g, {U("Chóśebuz\t1\t1\t\t\t\t\tMeier\t\t\t"), U("Chó?ebuz\t1\t1\t\t\t\t\tMeier\t\t\t"),
                   U("A&#x15B;\t2\t3\x1b\t\t\t\t\tMeier\t\t\t")});
    Dienst().einträge.clear();
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    EXPECT_EQ(Bytes(basis + U(".out.err")), QByteArray("Gemarkung Ch\xF3&#x15B;ebuz, Flur 1, Flurst\xFC" "ck 1 ohne Georeferenzierung!\r\n"
                                                       "Gemarkung Ch\xF3?ebuz, Flur 1, Flurst\xFC" "ck 1 ohne Georeferenzierung!\r\n"
                                                       "Gemarkung A&amp;#x15B;, Flur 2, Flurst\xFC" "ck 3&#x1B; ohne Georeferenzierung!\r\n"));
}

// In a folder every user may write into, a co-user plants a link at the error list's name,
// leading to a file the user later runs. Nothing is appended through it: the list goes to
// the working folder, the closing box says where, and the export is written.
TEST(GeografAusgabe, FehlerlisteNieDurchEinenGepflanztenLink)
{
    OptionenZurücksetzen();
    Testordner dir, arbeit;
    const QString altesArbeitsverzeichnis = tempArbeitsverzeichnis;
    tempArbeitsverzeichnis = arbeit.path() + U("/");
    const QString geteilt = dir.filePath(U("geteilt"));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::Permissions(0x7777)));
    // the export's name holds "&", a line feed, a terminal's controls and a right-to-left
    // override: the box names the list's place escaped
    const QString name = QString::fromUtf16(u"ex&port\x1b]0;t\x07\n\x202e");
    const QString draußen = dir.filePath(U("profile.sh")), basis = geteilt + U("/") + name;
    Anlegen(draußen, "echo\n");
    ASSERT_TRUE(QFile::link(draußen, basis + U(".out.err")));
    SpaltenSetzen({U("Name")});
    GGAusgabeArt = 2;
    DataGrid g;
    GridFüllen(g, {U("A\t1\t1\t\t\t\t\tMeier\t\t412345.67\t5812345.89"), U("A\t1\t2\t\t\t\t\tMüller\t\t\t")});
    Dienst().einträge.clear();
    QStringList status;
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung(&status)));
    EXPECT_EQ(status.last(), U("Datei ") + PfadText(basis + U(".out")) + U(" erzeugt   "));
    EXPECT_EQ(Bytes(draußen), QByteArray("echo\n"));
    EXPECT_TRUE(QFileInfo(basis + U(".out.err")).isSymLink());
    const QString ersatz = tempArbeitsverzeichnis + name + U(".out.err");
    EXPECT_EQ(Bytes(ersatz), QByteArray("Gemarkung A, Flur 1, Flurst\xFC" "ck 2 ohne Georeferenzierung!\r\n"));
    EXPECT_TRUE(Dienst().LetzterText().endsWith(U("\nDie Liste steht in \"") + PfadText(ersatz) + U("\".   ")))
        << Dienst().LetzterText().toStdString();
    EXPECT_TRUE(Bytes(basis + U(".out")).contains("TX1: Meier"));
    tempArbeitsverzeichnis = altesArbeitsverzeichnis;
}

TEST(GeografAusgabe, UnbeschreibbaresZielStopptOhneErfolgsmeldung)
{
    OptionenZurücksetzen();
    Testordner dir;
    SpaltenSetzen({U("Name")});
    DataGrid g;
    GridFüllen(g, {U("A\t1\t1\t\t\t\t\tMeier\t\t412345.67\t5812345.89"), U("A\t1\t2\t\t\t\t\tMüller\t\t412345.67\t5812345.89")});
    // The target's folder is missing: one box, no success, nothing written; the box names the
    // target escaped ("&", a line feed, a terminal's controls, a right-to-left override).
    QStringList status;
    Dienst().einträge.clear();
    const QString fehlt = dir.filePath(QString::fromUtf16(u"fe&hlt\x1b]0;t\x07\n\x202e/x"));
    EXPECT_FALSE(GeografAusgabe(g, fehlt, Umgebung(&status)));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().LetzterText().startsWith(U("GeografAusgabe ErrNr: "))) << Dienst().LetzterText().toStdString();
    EXPECT_TRUE(Dienst().LetzterText().contains(PfadText(fehlt + U(".out")) + U(": "))) << Dienst().LetzterText().toStdString();
    EXPECT_FALSE(status.join(U("|")).contains(U("erzeugt")));

    // A write that fails (the file size limit of the process, which holds for every user)
    // stops the run: one box, the old target as it was.
    const QString ziel = dir.filePath(U("x"));
    Anlegen(ziel + U(".out"), "alt\r\n");
    struct rlimit vorher {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &vorher), 0);
    struct rlimit klein = vorher;
    klein.rlim_cur = 100;
    auto signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &klein), 0);
    Dienst().einträge.clear();
    const bool ergebnis = GeografAusgabe(g, ziel, Umgebung());
    ::setrlimit(RLIMIT_FSIZE, &vorher);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(ergebnis) << Bytes(ziel + U(".out")).size();
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().LetzterText().startsWith(U("GeografAusgabe ErrNr: ")));
    EXPECT_EQ(Bytes(ziel + U(".out")), QByteArray("alt\r\n"));
}

TEST(GeografAusgabe, StempelAUndBGoldeneZeilen)
{
    OptionenZurücksetzen();
    Testordner dir;
    const QString basis = dir.filePath(U("stempel"));
    GGAusgabeArt = 3;
    GGEineZeileProFlstGbb = true;
    SpaltenSetzen({U("Flurstück"), U("Fläche"), U("Grundbuchblatt"), U("BVNR"), U("Anteil_Grundstück"), U("Name"),
                   U("Namenszusatz")});
    DataGrid g;
    GridFüllen(g, {U("A\t1\t00012/0003\t12345\t0004711\t3\t1/2\tA\t\t\t"),
                   U("A\t1\t00012/0003\t12345\t0004711\t3\t1/2\tB\tDr.\t\t"),
                   U("A\t1\t00012/0003\t12345\t0004712\t4\t\tC\t\t\t"),     // another sheet
                   U("A\t1\t00013/0000\t567\t0000001\t0005\t\tD\t\t\t"),
                   U("A\t1\t00013/0000\t567\t0000001\t0005\t\tE\t\t\t")});  // not selected
    for (int r = 1; r <= 4; ++r)
        g.SetzeAusgewählt(r, true);
    Dienst().einträge.clear();
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    const QStringList z = DateiZeilen(basis + U(".out"));
    EXPECT_EQ(z[7], U("PAR: \"500bk.art\",\"werk.sym\",\"GEOGRAF\", 500"));
    ASSERT_EQ(z.size(), 8 + 3 * 23);
    const QStringList erste = z.mid(8, 23);
    EXPECT_EQ(erste.mid(0, 5),
              (QStringList{U("TE1: ,0.1,247.611,146.297,247.611,146.297,100.000000,0,0,1,0,,0,,,,,,,n,"), U("  TX1: 12/3"),
                           U("PK1: ,0.1,247.611,146.297,,,0,0,,,,,,0,,0,,0,0,,1,0,0,0,,,,"),
                           U("TE2: ,0.1,258.3976,146.297,258.3976,146.297,100.000000,0,0,2,0,,0,,,,,,,n,"),
                           U("  TX2: 1")}));
    EXPECT_EQ(erste[6], U("  TX3: 23"));
    EXPECT_EQ(erste[8], U("  TX4: 45"));
    EXPECT_EQ(erste[10], U("  TX5: 4711"));
    EXPECT_EQ(erste[12], U("  TX6: 3"));
    EXPECT_EQ(erste[13], U("TE7: ,0.1,298.3471,146.297,298.3471,146.297,100.000000,0,0,0,0,,0,,,,,,,n,"));
    // Row 2 (same parcel and sheet, selected) joins the line.
    EXPECT_EQ(erste[14], U("  TX7: A (1/2 Anteile); B Dr. (1/2 Anteile)"));
    EXPECT_EQ(erste[15], U("OO1: \"ALB\" ,0.1,247.611,146.297,0,,,,,,,,T"));
    EXPECT_EQ(erste[16], U("  OR1: TE=1,1"));
    EXPECT_EQ(erste[22], U("  OR1: TE=7,1"));
    // The sheet row starts line 2 at y 142.797 (its line number is 2: merged rows use none).
    EXPECT_EQ(z[8 + 23], U("TE8: ,0.1,247.611,142.797,247.611,142.797,100.000000,0,0,1,0,,0,,,,,,,n,"));
    EXPECT_EQ(z[8 + 23 + 2], U("PK8: ,0.1,247.611,142.797,,,0,0,,,,,,0,,0,,0,0,,1,0,0,0,,,,"));
    EXPECT_EQ(z[8 + 23 + 15], U("OO2: \"ALB\" ,0.1,247.611,142.797,0,,,,,,,,T"));
    // Line 3: a parcel without denominator, the entry without leading zeros; the unselected
    // last row is neither merged nor written.
    EXPECT_EQ(z[8 + 46 + 1], U("  TX15: 13"));
    EXPECT_EQ(z[8 + 46 + 12], U("  TX20: 5"));
    EXPECT_EQ(z[8 + 46 + 14], U("  TX21: D"));
    EXPECT_TRUE(Dienst().einträge.empty());
    RundreiseLesen(basis + U(".out"), 3, 21);

    // The last row, once selected, joins the line of the row before it.
    g.SetzeAusgewählt(5, true);
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    const QStringList mitLetzter = DateiZeilen(basis + U(".out"));
    ASSERT_EQ(mitLetzter.size(), 8 + 3 * 23);
    EXPECT_EQ(mitLetzter[8 + 46 + 14], U("  TX21: D; E"));

    // Stempel-B goes upwards; with leading zeros kept the entry keeps them, the sheet not.
    GGAusgabeArt = 4;
    GGAlsStempel = false;
    GGEineZeileProFlstGbb = false;
    g.AuswahlAufheben();
    ASSERT_TRUE(GeografAusgabe(g, basis, Umgebung()));
    const QStringList b = DateiZeilen(basis + U(".out"));
    ASSERT_EQ(b.size(), 8 + 5 * 23);
    EXPECT_EQ(b[8], U("TE1: ,0.1,247.611,211.357,247.611,211.357,100.000000,0,0,1,0,,0,,,,,,,n,"));
    EXPECT_EQ(b[8 + 23], U("TE8: ,0.1,247.611,214.857,247.611,214.857,100.000000,0,0,1,0,,0,,,,,,,n,"));
    EXPECT_EQ(b[8 + 23 + 14], U("  TX14: B Dr. (1/2 Anteile)"));
    EXPECT_EQ(b[8 + 69 + 10], U("  TX26: 1"));
    EXPECT_EQ(b[8 + 69 + 12], U("  TX27: 0005"));
}

TEST(GeografAusgabe, ZehnZeilenStempelAGebenEinenHinweis)
{
    OptionenZurücksetzen();
    Testordner dir;
    SpaltenSetzen({U("Flurstück"), U("Name")});
    DataGrid g;
    QStringList zeilen;
    for (int i = 1; i <= 11; ++i)
        zeilen << U("A\t1\t%1\t\t1\t1\t\tN%1\t\t\t").arg(i);
    GridFüllen(g, zeilen);
    for (int art : {3, 4}) {
        GGAusgabeArt = art;
        Dienst().einträge.clear();
        ASSERT_TRUE(GeografAusgabe(g, dir.filePath(U("s")), Umgebung()));
        const QStringList z = DateiZeilen(dir.filePath(U("s.out")));
        if (art == 3) {
            ASSERT_EQ(Dienst().einträge.size(), 1u);
            EXPECT_EQ(Dienst().einträge[0].titel, U("Hinweis"));
            EXPECT_EQ(Dienst().LetzterText(), U("Bitte nutzen Sie StempelB! Es werden mehr als 9 Datenzeilen ausgegeben!   "));
            EXPECT_EQ(z[8 + 10 * 23], U("TE71: ,0.1,247.611,111.297,247.611,111.297,100.000000,0,0,1,0,,0,,,,,,,n,"));
        } else {
            EXPECT_TRUE(Dienst().einträge.empty());
        }
    }
}

TEST(GeografAusgabe, DateiendungNurVomDateinamen)
{
    EXPECT_EQ(OhneDateiendung(U("/home/j.doe/export")), U("/home/j.doe/export"));
    EXPECT_EQ(OhneDateiendung(U("/home/j.doe/a.b.out")), U("/home/j.doe/a.b"));
    EXPECT_EQ(OhneDateiendung(U("x.out")), U("x"));
}

TEST(GeografAusgabe, SpeichernUnterImHauptfenster)
{
    // The save-as branch asks, sorts and selects (its own tests); here the dialog and the
    // writer it reaches through the hook, on the main window's grid.
    OptionenZurücksetzen();
    Testordner dir;
    QDir().mkpath(dir.filePath(U("j.doe")));
    FormDatenbank f;
    GeografRegistrieren();
    ASSERT_TRUE(GeografExport().optionen && GeografExport().ausgabe);
    GridFüllen(*f.GridKatavo, {U("A\t1\t12\t100\t2\t1\t\tMeier\t\t412345.67\t5812345.89\t\t2"),
                               U("A\t1\t11\t100\t1\t1\t\tAlt\t\t412000\t5812000\t\t1"),
                               U("A\t1\t10\t100\t1\t1\t\tOhne\t\t412000\t5812000\t\t0")});
    const int häkchen = f.GridKatavo->SpaltenNummer(U("checkdruck"));
    f.GridKatavo->SetzeHäkchen(1, häkchen, true);
    f.GridKatavo->SetzeHäkchen(2, häkchen, true);

    // The single-text layout with the columns chosen in the dialog.
    auto alt = ModalerDialogAusführer;
    int vorgabe = 0;
    ModalerDialogAusführer = [&vorgabe](QDialog& d) {
        auto& dlg = dynamic_cast<FormExportGG&>(d);
        dlg.optAusgabeBeschreibung_Click(vorgabe);
        if (vorgabe < 3) {
            dlg.cmdAllesAbwählen_Click();
            dlg.ListAlleSpalten_Click(20);   // Name
        }
        dlg.cmdWeiter_Click();
        return int(QDialog::Accepted);
    };
    int art = -1;
    ASSERT_TRUE(GeografExport().optionen(&art));
    EXPECT_EQ(art, 0);
    GeografExport().ausgabe(*f.GridKatavo, dir.filePath(U("j.doe/ziel")));
    QStringList z = DateiZeilen(dir.filePath(U("j.doe/ziel.out")));
    ASSERT_EQ(z.size(), 8 + 6);
    EXPECT_EQ(z[9], U("  TX1: Meier"));
    // The header's date and time in fixed forms, whatever the locale.
    EXPECT_TRUE(QRegularExpression(U("^\\* erstellt am: \\d\\d\\.\\d\\d\\.\\d{4}, Uhrzeit: \\d\\d:\\d\\d:\\d\\d$"))
                    .match(z[4])
                    .hasMatch())
        << z[4].toStdString();

    // The stamp layout: sorted by ID_GG, only the marked rows.
    vorgabe = 3;
    ASSERT_TRUE(GeografExport().optionen(&art));
    EXPECT_EQ(art, 3);
    StempelVorbereiten(*f.GridKatavo, art);
    EXPECT_EQ(f.GridKatavo->AnzahlAusgewählt(), 2);
    GeografExport().ausgabe(*f.GridKatavo, dir.filePath(U("j.doe/stempel")));
    z = DateiZeilen(dir.filePath(U("j.doe/stempel.out")));
    ASSERT_EQ(z.size(), 8 + 2 * 23);
    EXPECT_EQ(z[9], U("  TX1: 11"));
    EXPECT_EQ(z[9 + 23], U("  TX8: 12"));

    // Cancelling the dialog ends the branch before anything is written.
    ModalerDialogAusführer = [](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(GeografExport().optionen(&art));
    ModalerDialogAusführer = alt;
    GeografExport() = {};
}

// The warning comes right after the tenth object of Stempel-A: nine lines give none.
TEST(GeografAusgabe, NeunZeilenStempelAOhneHinweis)
{
    OptionenZurücksetzen();
    Testordner dir;
    SpaltenSetzen({U("Flurstück"), U("Name")});
    for (const auto& [zeilen, hinweise] : {std::pair{9, 0u}, std::pair{10, 1u}}) {
        DataGrid g;
        QStringList z;
        for (int i = 1; i <= zeilen; ++i)
            z << U("A\t1\t%1\t\t1\t1\t\tN%1\t\t\t").arg(i);
        GridFüllen(g, z);
        GGAusgabeArt = 3;
        Dienst().einträge.clear();
        ASSERT_TRUE(GeografAusgabe(g, dir.filePath(U("s")), Umgebung()));
        EXPECT_EQ(Dienst().einträge.size(), hinweise) << zeilen;
    }
}

// The 30 keys in their order, and the 16-bit range of layer and kind on "weiter".
TEST(FormExportGG, SchlüsselUndSechzehnBitGrenze)
{
    OptionenZurücksetzen();
    GGEbene = 7;
    FormExportGG d;
    EXPECT_EQ(Einträge(d.ListAlleSpalten),
              (QStringList{U("Landkreis"), U("Dienststelle"), U("Gemeinde"), U("Gemeindeschlüssel"), U("Gemarkung"),
                           U("Gemarkungsschlüssel"), U("Flur"), U("Amtsgericht"), U("Amtsgerichtsschlüssel"),
                           U("Grundbuchbezirk"), U("Grundbuchblatt"), U("BVNR"), U("Buchungsart"),
                           U("Anteil_Grundstück"), U("Flurstück"), U("Nutzungsart"), U("Fläche"), U("Prüfzeichen"),
                           U("Aktualitätsnummer"), U("Eigentümerposition"), U("Name"), U("Namenszusatz"),
                           U("Geburtsdatum"), U("Straße"), U("Ort"), U("sonstigesBOV"), U("Lagebezeichnung"),
                           U("Straßenschlüssel"), U("Rechtswert"), U("Hochwert")}));
    d.txtGGArt->setText(U("32767"));
    d.txtGGEbene->setText(U("32768"));
    d.cmdWeiter_Click();
    EXPECT_EQ(GGArt, 32767);
    EXPECT_EQ(GGEbene, 7);   // did not fit: the previous value stays
}
