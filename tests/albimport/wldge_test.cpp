// The quick WLDGE reader: the byte cutter, the record passes of formats 32 and 35, the row
// writer, the refusals and the mended faults.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_schnell.h"
#include "common/datagrid.h"
#include "mainwindow/hauptzustand.h"
#include "support/frist.h"
#include "support/testhilfe.h"
#include "alb_optionen.h"
#include "zeilen_finden.h"
#include "support/pfade.h"
#include "support/testordner.h"
#include "support/wachstum.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

WLDGESchnellErgebnis Lesen(const char* name, bool tauschen = false)
{
    WLDGEZeilen z;
    EXPECT_TRUE(z.Laden(Datei(name)));
    WLDGESchnellErgebnis e;
    QString meldung;
    bool kritisch = false;
    WLDGESchnellOptionen o;
    o.nameVornameUmdrehen = tauschen;
    EXPECT_TRUE(WLDGESchnellLesen(z, o, e, &meldung, &kritisch)) << meldung.toStdString();
    return e;
}

// The quick read of lines a test assembled.
WLDGESchnellErgebnis ZeilenLesen(const QList<QByteArray>& zeilen)
{
    WLDGEZeilen z;
    z.Setzen(zeilen.join('\n'));
    WLDGESchnellErgebnis e;
    QString meldung;
    bool kritisch = false;
    EXPECT_TRUE(WLDGESchnellLesen(z, {}, e, &meldung, &kritisch)) << meldung.toStdString();
    return e;
}

const FlurstückZeile* Zeile(const WLDGESchnellErgebnis& e, const char* flurstück, int nr = 1)
{
    for (const auto& z : e.zeilen)
        if (z.WLDGESchlüssel.mid(11, 9) == QString::fromUtf8(flurstück) && --nr == 0)
            return &z;
    return nullptr;
}

struct Umgebung
{
    AlbUmgebung u;
    QMap<int, QString> panel;
    Datenart art = Datenart::ALKIS;
    Umgebung()
    {
        u.status = [this](int p, const QString& t) { if (!t.isEmpty()) panel[p] = t; };
        u.datenart = [this](Datenart a) { art = a; };
    }
};

class WLDGE : public ::testing::Test
{
protected:
    void SetUp() override { AlbOptionenZurücksetzen(); }
};

}  // namespace

TEST(WLDGEZeilen, SchneidetAufBytesNachDerReparatur)
{
    WLDGEZeilen z;
    // DOS ü (129), 7-bit "}" and "~", byte 26, ";" and a CR LF, then a short LF line.
    z.Setzen(QByteArray("3AB\x81}~\x1A;X\r\n12\n"));
    ASSERT_EQ(z.Anzahl(), 2);
    EXPECT_EQ(Spalten(z.Zeile(0), 1), U("3ABüüß,X"));
    EXPECT_EQ(Spalten(z.Zeile(0), 4, 4), U("ü"));  // one byte, one column
    EXPECT_EQ(Spalten(z.Zeile(0), 7, 7), U(","));  // byte 26 dropped, the columns behind move up
    EXPECT_EQ(Spalten(z.Zeile(1), 1, 5), U("12"));  // cut past the end: what is there
    EXPECT_EQ(Spalten(z.Zeile(1), 9, 12), QString());
    EXPECT_EQ(Zeichen(z.Zeile(1), 3), '\0');
    // An empty line is a line; no line after the last line end.
    z.Setzen(QByteArray("a\n\nb"));
    EXPECT_EQ(z.Anzahl(), 3);
}

// Every byte of the repair table, each between two letters so a shift shows: the seven DOS
// letters, the four 7-bit substitutes, the end-of-file byte, and ";" (the quick reader's
// lines, not the complete import's stream). The bytes around the table's entries stay as they are.
TEST(WLDGEZeilen, JedesByteDerReparatur)
{
    struct Fall { unsigned char byte; const char* ergebnis; const char* strom; };
    const Fall fälle[] = {
        {142, "aÄb", "aÄb"}, {154, "aÜb", "aÜb"}, {153, "aÖb", "aÖb"}, {132, "aäb", "aäb"},
        {129, "aüb", "aüb"}, {148, "aöb", "aöb"}, {225, "aßb", "aßb"},
        {'{', "aäb", "aäb"}, {'|', "aöb", "aöb"}, {'}', "aüb", "aüb"}, {'~', "aßb", "aßb"},
        {26, "ab", "ab"}, {';', "a,b", "a;b"},
        {128, "a€b", "a€b"},
        {130, "a‚b", "a‚b"}, {224, "aàb", "aàb"}, {226, "aâb", "aâb"}, {'z', "azb", "azb"}, {127, "a\x7f" "b", "a\x7f" "b"},
    };
    Testordner dir;
    for (const Fall& f : fälle) {
        SCOPED_TRACE(int(f.byte));
        const QByteArray zeile = QByteArray("a") + char(f.byte) + "b";
        WLDGEZeilen z;
        z.Setzen(zeile + "\r\n");
        ASSERT_EQ(z.Anzahl(), 1);
        EXPECT_EQ(Spalten(z.Zeile(0), 1), U(f.ergebnis));
        const QByteArray einzeln = WLDGEZeileReparieren(std::string_view(zeile.constData(), size_t(zeile.size())));
        EXPECT_EQ(Spalten(std::string_view(einzeln.constData(), size_t(einzeln.size())), 1), U(f.ergebnis));
        // The complete import's stream keeps ";".
        const QString pfad = dir.filePath(QStringLiteral("z.wldge"));
        Anlegen(pfad, zeile + "\r\n");
        WLDGEZeilenStrom strom;
        ASSERT_TRUE(strom.Öffnen(pfad));
        std::string_view gelesen;
        ASSERT_TRUE(strom.Nächste(&gelesen));
        EXPECT_EQ(Spalten(gelesen, 1), U(f.strom));
        EXPECT_FALSE(strom.Nächste(&gelesen));
    }
}

TEST_F(WLDGE, Format32JeFlurstück)
{
    const WLDGESchnellErgebnis e = Lesen("format32.wldge");
    EXPECT_EQ(e.format, U("32"));
    ASSERT_EQ(e.zeilen.size(), 4u);
    const FlurstückZeile* f1 = Zeile(e, "00012/000");
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->Gemeinde, U("Musterstadt"));
    EXPECT_EQ(f1->Landkreis, U("Landkreis Musterkreis"));
    EXPECT_EQ(f1->Gemarkung, U("Nordfeld"));
    EXPECT_EQ(f1->Gemeindeschlüssel, U("12060020"));
    EXPECT_EQ(f1->Amtsgericht.trimmed(), U("Amtsgericht Musterhausen"));
    EXPECT_EQ(f1->Katasteramt, U("Katasteramt Musterkreis"));
    // Booked in two holdings: the owners of both, in booking order; the later booking
    // line gives BVNR and Buchungsart.
    EXPECT_EQ(f1->Name, U(" Mustermann,Erika; Müller Hans; Schmidt,Jörg; Bäcker GmbH"));
    EXPECT_EQ(f1->Eigentümerposition, U("4"));
    EXPECT_EQ(f1->Straße, U(" Hauptstraße 1; Mühlenweg 2; Am Bach 3; Hauptstraße 9"));
    EXPECT_EQ(f1->Eigentümerzusatz, U(" Erbengemeinschaft; Erbengemeinschaft; Erbengemeinschaft; "));
    EXPECT_EQ(f1->BVNR, U("0003"));
    EXPECT_EQ(f1->Buchungsart, U("2"));
    EXPECT_EQ(f1->Rechtswert, U("3345678.9"));
    EXPECT_EQ(f1->Hochwert, U("5812345.6"));
    EXPECT_EQ(f1->Lagebezeichnung, U("Hauptstraße 12a"));
    EXPECT_EQ(f1->Nutzungsart, U("21-001 0001000;31-002 0000234"));
    EXPECT_EQ(f1->Fläche, U("000001234"));
    EXPECT_EQ(f1->sonstigesBOV, U("Flurstück im BOV 12345 000042 07 Flurbereinigung Nord"));
    const FlurstückZeile* f2 = Zeile(e, "00013/002");
    ASSERT_TRUE(f2);
    EXPECT_EQ(f2->Fläche, U("00000.499"));
    EXPECT_EQ(f2->Lagebezeichnung, U("Hauptstraße 14;Mühlenweg 3"));
    EXPECT_EQ(f2->Straßenschlüssel, U("00100;00200"));
    EXPECT_EQ(f2->Eigentümerposition, U("3"));
    // A holding without owner lines does not take the owners of the holding before it.
    const FlurstückZeile* f3 = Zeile(e, "00007/000");
    ASSERT_TRUE(f3);
    EXPECT_EQ(f3->Name, QString());
    EXPECT_EQ(f3->BVNR, U("0001"));
    EXPECT_EQ(f3->Rechtswert, QString());
    EXPECT_EQ(f3->Gemeinde, U("Ödingen"));
    EXPECT_EQ(f3->Lagebezeichnung, U("Am Bach 1 Am Bach"));
    EXPECT_EQ(e.ohneEigentümerAnzahl, 2);
    EXPECT_EQ(e.bovAnzahl, 1);
}

TEST_F(WLDGE, ZeilenendenUndNamenstausch)
{
    const WLDGESchnellErgebnis a = Lesen("format32.wldge"), b = Lesen("format32_lf.wldge");
    ASSERT_EQ(a.zeilen.size(), b.zeilen.size());
    for (size_t i = 0; i < a.zeilen.size(); ++i) {
        EXPECT_EQ(a.zeilen[i].Name, b.zeilen[i].Name);
        EXPECT_EQ(a.zeilen[i].Lagebezeichnung, b.zeilen[i].Lagebezeichnung);
    }
    const WLDGESchnellErgebnis t = Lesen("format32.wldge", true);
    EXPECT_EQ(Zeile(t, "00012/000")->Name, U(" Erika Mustermann; Müller Hans; Jörg Schmidt; Bäcker GmbH"));
}

TEST_F(WLDGE, Format35EineZeileJeBuchung)
{
    for (const char* datei : {"format35.wldge", "format35_lf.wldge"}) {
        const WLDGESchnellErgebnis e = Lesen(datei);
        EXPECT_EQ(e.format, U("35"));
        ASSERT_EQ(e.zeilen.size(), 4u) << datei;
        const char* namen[] = {"Mustermann,Erika", "Müller,Hans", "Schmidt,Jörg"};
        for (int i = 0; i < 3; ++i) {
            const FlurstückZeile* z = Zeile(e, "00012/000", i + 1);
            ASSERT_TRUE(z);
            EXPECT_EQ(z->Name, U(namen[i]));
            EXPECT_EQ(z->Eigentümerposition, QString::number(i + 1));
            EXPECT_EQ(z->Grundbuchblatt, U("123"));
            EXPECT_EQ(z->BVNR, QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(z->Eigentümerzusatz, U("Erbengemeinschaft"));
            EXPECT_EQ(z->Fläche, U("000001234"));
            EXPECT_EQ(z->Gemeinde, U("Musterstadt"));
        }
    }
}

// A parcel of several bookings, each with its own sheet, inventory number, kind, owner and
// addition (format35_zusaetze.wldge): each row keeps its booking's own fields and its number
// within the parcel, and the parcel's last booking gives its addition to every booking of
// the parcel; a parcel whose last booking has none has none in any row.
TEST_F(WLDGE, Format35JedeBuchungMitEigenemZusatz)
{
    DataGrid grid;
    Umgebung u;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format35_zusaetze.wldge"), grid, u.u)) << Dienst().LetzterText().toStdString();
    struct Buchung
    {
        const char *flurstück, *position, *name, *ort, *blatt, *bvnr, *art, *zusatz;
    };
    const Buchung buchungen[] = {
        {"00012/000", "1", "Mustermann,Erika", "12345 Musterstadt", "123", "0001", "1", "Erben Drei"},
        {"00012/000", "2", "Weber,Karl", "12346 Nordfeld", "456", "0002", "2", "Erben Drei"},
        {"00012/000", "3", "Schmidt,Joerg", "12347 Suedheim", "789", "0003", "3", "Erben Drei"},
        {"00013/002", "1", "Baecker GmbH", "", "321", "0004", "1", "Vorbehalt"},
        {"00014/000", "1", "Koch,Eva", "", "654", "0005", "1", ""},
        {"00014/000", "2", "Weber,Karl", "", "987", "0006", "2", ""},
    };
    ASSERT_EQ(grid.ZeilenAnzahl(), int(std::size(buchungen)));
    EXPECT_EQ(u.panel[5], U("6 Zeilen erzeugt  "));
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        const Buchung& b = buchungen[r - 1];
        SCOPED_TRACE(r);
        const auto feld = [&](const char* schlüssel) { return grid.Zelle(r, U(schlüssel)).toStdString(); };
        EXPECT_EQ(feld("Flurstück"), b.flurstück);
        EXPECT_EQ(feld("Eigentümerposition"), b.position);
        EXPECT_EQ(feld("Name"), b.name);
        EXPECT_EQ(feld("Ort"), b.ort);
        EXPECT_EQ(feld("Grundbuchblatt"), b.blatt);
        EXPECT_EQ(feld("BVNR"), b.bvnr);
        EXPECT_EQ(feld("Buchungsart"), b.art);
        EXPECT_EQ(feld("Eigentümerzusatz"), b.zusatz);
        EXPECT_EQ(feld("Namenszusatz"), "");
        EXPECT_EQ(feld("Straße"), "");
        // The parcel's fields in every booking's row; the position and the coordinates of
        // the first parcel reach its later bookings too.
        const bool erstes = r <= 3;
        EXPECT_EQ(feld("Gemeinde"), "Musterstadt");
        EXPECT_EQ(feld("Gemarkung"), "Nordfeld");
        EXPECT_EQ(feld("Flur"), "001");
        EXPECT_EQ(feld("Grundbuchbezirk"), "0100");
        EXPECT_EQ(feld("Amtsgericht"), "Amtsgericht Musterhausen");
        EXPECT_EQ(feld("Katasteramt"), "Katasteramt Musterkreis");
        EXPECT_EQ(feld("Fläche"), "000001234");
        EXPECT_EQ(feld("Lagebezeichnung"), erstes ? "Hauptstraße 12" : "");
        EXPECT_EQ(feld("Straßenschlüssel"), erstes ? "00100" : "");
        EXPECT_EQ(feld("Rechtswert"), erstes ? "3345678.9" : "");
        EXPECT_EQ(feld("Hochwert"), erstes ? "5812345.6" : "");
    }
}

// A parcel whose records begin with an owner line, without its parcel record (a delivery cut
// apart; format35_verstreut.wldge), goes on counting the bookings of the parcel before it: its
// booking stands at position 2 and reaches the last booking of that parcel, but not its first.
// Each booking's addition and position go to the rows it reaches, a later booking's first:
// parcel 12's second booking gives its addition and position 1 to the first booking's row,
// and parcel 13/2's booking gives "Vorbehalt" and position 1 to parcel 12's second booking.
// Every field of every row, as the grid holds it.
TEST_F(WLDGE, Format35EineBuchungErreichtNichtAlleZeilenVorIhr)
{
    DataGrid grid;
    Umgebung u;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format35_verstreut.wldge"), grid, u.u)) << Dienst().LetzterText().toStdString();
    const QString flurstück12 = U(
        "Landkreis=Landkreis Musterkreis|Katasteramt=Katasteramt Musterkreis|Gemeinde=Musterstadt"
        "|Gemeindeschlüssel=12060020|Gemarkung=Nordfeld|Gemarkungsschlüssel=120100|Flur=001"
        "|Amtsgericht=Amtsgericht Musterhausen|Amtsgerichtsschlüssel=A123|Grundbuchbezirk=0100|");
    const QString stand12 = U("|Flurstück=00012/000|Fläche=000001234|Prüfzeichen=12A|Aktualitätsnummer=07|");
    const QStringList zeilen = {
        flurstück12 + U("Grundbuchblatt=123|BVNR=0001|Buchungsart=1") + stand12 +
            U("Eigentümerposition=1|Name=Mustermann,Erika|Ort=12345 Musterstadt|Eigentümerzusatz=Erben Zwei|checkdruck=False"),
        flurstück12 + U("Grundbuchblatt=456|BVNR=0002|Buchungsart=2") + stand12 +
            U("Eigentümerposition=1|Name=Weber,Karl|Eigentümerzusatz=Vorbehalt|checkdruck=False"),
        U("Katasteramt=Katasteramt Musterkreis|Grundbuchbezirk=0100|Grundbuchblatt=321|BVNR=0004|Buchungsart=1"
          "|Flurstück=00013/002|Eigentümerposition=2|Name=Baecker GmbH|Ort=12347 Suedheim|Eigentümerzusatz=Vorbehalt"
          "|checkdruck=False"),
    };
    ASSERT_EQ(grid.ZeilenAnzahl(), int(zeilen.size()));
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        QStringList felder;
        for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
            if (const QString wert = grid.Zelle(r, s); !wert.isEmpty())
                felder << grid.SpaltenSchlüssel(s) + U("=") + wert;
        EXPECT_EQ(felder.join(U("|")).toStdString(), zeilen[r - 1].toStdString()) << r;
    }
}

// The lines of an owner's addition are joined by one blank each, every line trimmed; an
// empty line or one of blanks alone, first, between or last, adds no blank. The three
// owners of the holding take the last owner's addition; the fourth owner's holding has none.
TEST_F(WLDGE, LeereZeileImEigentümerzusatz)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int zusatz = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("2120001-000123            2   01 "); });
    ASSERT_GE(zusatz, 0);
    const QByteArray kopf = "2120001-000123            2   01 ";
    struct Fall
    {
        const char* was;
        QList<QByteArray> zeilen;
    };
    const Fall fälle[] = {
        {"empty first line", {kopf + "\r", kopf + "Erben\r", kopf + "Anteil\r"}},
        {"empty line between", {kopf + "Erben\r", kopf + "\r", kopf + "Anteil\r"}},
        {"empty last line", {kopf + "Erben\r", kopf + "Anteil\r", kopf + "\r"}},
        {"lines of blanks and lines that end before the text", {kopf.left(31) + "\r", kopf + "   Erben  \r",
                                                               kopf + "    \r", kopf + " Anteil\r", kopf.left(33) + "\r"}},
        {"empty lines alone", {kopf + "\r", kopf + "\r"}},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        QList<QByteArray> zeilen = original;
        zeilen.removeAt(zusatz);
        for (qsizetype i = f.zeilen.size(); i-- > 0;)
            zeilen.insert(zusatz, f.zeilen[i]);
        const WLDGESchnellErgebnis e = ZeilenLesen(zeilen);
        const FlurstückZeile* f1 = Zeile(e, "00012/000");
        const FlurstückZeile* f2 = Zeile(e, "00013/002");
        ASSERT_TRUE(f1 && f2);
        const bool leer = f.zeilen.size() == 2;
        EXPECT_EQ(f1->Eigentümerzusatz.toStdString(), leer ? " ; ; ; " : " Erben Anteil; Erben Anteil; Erben Anteil; ");
        EXPECT_EQ(f2->Eigentümerzusatz.toStdString(), leer ? " ; ; " : " Erben Anteil; Erben Anteil; Erben Anteil");
    }
}

TEST_F(WLDGE, GrosserBestandOhneFesteGrenze)
{
    QByteArray daten = "10001                     E   01 32\r\n";
    for (int o = 1; o <= 5200; ++o) {
        daten += QByteArray("2120001-000001            1") + QByteArray::number(o).rightJustified(4, '0') +
                 ".01.00000.00000 0\r\n";
        daten += "2120001-000001            1                    1Eigner" + QByteArray::number(o) + "\r\n";
    }
    daten += "2120001-000001 0001      10   120100-001-00001/000.\r\n";
    daten += "3120100-001-00001/000.12A B                                                       000000010 07\r\n";
    WLDGEZeilen z;
    z.Setzen(daten);
    WLDGESchnellErgebnis e;
    QString m;
    bool k;
    ASSERT_TRUE(WLDGESchnellLesen(z, {}, e, &m, &k)) << m.toStdString();
    ASSERT_EQ(e.zeilen.size(), 1u);
    EXPECT_EQ(e.zeilen[0].Eigentümerposition, U("5200"));
    EXPECT_TRUE(e.zeilen[0].Name.endsWith(U("Eigner5200")));
}

TEST_F(WLDGE, SchlüsselsätzeInAndererReihenfolge)
{
    const WLDGESchnellErgebnis e = Lesen("schluessel_umgestellt.wldge");
    const FlurstückZeile* f1 = Zeile(e, "00012/000");
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->Landkreis, U("Landkreis Musterkreis"));
    EXPECT_EQ(f1->Gemeinde, U("Musterstadt"));
    EXPECT_EQ(f1->Gemarkung, U("Nordfeld-Ostheide an der langen Mühlenaue"));
}

TEST_F(WLDGE, InsGridJeEigentümer)
{
    DataGrid grid;
    Umgebung u;
    const QByteArray vorher = Bytes(Datei("format32_lf.wldge"));
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32_lf.wldge"), grid, u.u));
    EXPECT_EQ(Bytes(Datei("format32_lf.wldge")), vorher);  // the input is never written
    EXPECT_EQ(u.art, Datenart::WLDGE);
    EXPECT_EQ(grid.SpaltenAnzahl(), 34);
    EXPECT_EQ(grid.ZeilenAnzahl(), 4 + 3 + 1 + 1);
    int sichtbar = 0;
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
        sichtbar += grid.SpalteSichtbar(s);
    EXPECT_EQ(sichtbar, 24);
    EXPECT_EQ(grid.SpaltenSchlüssel(grid.SpalteAnPosition(1)), U("Gemeinde"));
    // Sorted by Gemarkung, Flur, Flurstück, owner position.
    QStringList namen;
    for (int z = 1; z <= 4; ++z) {
        EXPECT_EQ(grid.Zelle(z, U("Flurstück")), U("00012/000"));
        EXPECT_EQ(grid.Zelle(z, U("Eigentümerposition")), QString::number(z));
        namen << grid.Zelle(z, U("Name"));
    }
    EXPECT_EQ(namen, QStringList({U("Mustermann,Erika"), U("Müller Hans"), U("Schmidt,Jörg"), U("Bäcker GmbH")}));
    EXPECT_EQ(grid.Zelle(4, U("Grundbuchblatt")), U("00045"));
    EXPECT_EQ(u.panel[5], U("4 Flurstücke eingelesen, 9 Zeilen erzeugt  "));
    EXPECT_EQ(u.panel[4], U("1 Flurstücke befinden sich in einem BOV  "));
    EXPECT_EQ(Dienst().LetzterText(), WLDGEMeldungD(2));
}

// Every column of the first grid row of each delivery format, in grid order, against the
// values written into the fixtures.
TEST_F(WLDGE, JedeSpalteDerErstenZeile)
{
    struct Spalte { const char* schlüssel; const char* wert; };
    const Spalte format32[] = {
        {"Landkreis", "Landkreis Musterkreis"}, {"Katasteramt", "Katasteramt Musterkreis"},
        {"Gemeinde", "Musterstadt"}, {"Gemeindeschlüssel", "12060020"}, {"Gemarkung", "Nordfeld"},
        {"Gemarkungsschlüssel", "120100"}, {"Flur", "001"}, {"Amtsgericht", "Amtsgericht Musterhausen"},
        {"Amtsgerichtsschlüssel", "A123"}, {"Grundbuchbezirk", "0001"}, {"Grundbuchblatt", "00012"},
        {"BVNR", "0003"}, {"Buchungsart", "2"}, {"Flurstück", "00012/000"},
        {"Nutzungsart", "21-001 0001000;31-002 0000234"}, {"Fläche", "000001234"}, {"Prüfzeichen", "12A"},
        {"Aktualitätsnummer", "07"}, {"Eigentümerposition", "1"}, {"Name", "Mustermann,Erika"},
        {"Namenszusatz", "geb. Beispiel 01.02.1950"}, {"Straße", "Hauptstraße 1"}, {"Ort", "12345 Musterstadt"},
        {"Eigentümerzusatz", "Erbengemeinschaft"},
        {"sonstigesBOV", "Flurstück im BOV 12345 000042 07 Flurbereinigung Nord"},
        {"Lagebezeichnung", "Hauptstraße 12a"}, {"Straßenschlüssel", "00100"}, {"Rechtswert", "3345678.9"},
        {"Hochwert", "5812345.6"}, {"checkdruck", "False"}, {"Nutzung_tatsächlich", ""}, {"NA_Klassifizierung", ""},
        {"NA-Fläche", ""}, {"NrStp", ""},
    };
    const Spalte format35[] = {
        {"Landkreis", "Landkreis Musterkreis"}, {"Katasteramt", "Katasteramt Musterkreis"},
        {"Gemeinde", "Musterstadt"}, {"Gemeindeschlüssel", "12060020"}, {"Gemarkung", "Nordfeld"},
        {"Gemarkungsschlüssel", "120100"}, {"Flur", "001"}, {"Amtsgericht", "Amtsgericht Musterhausen"},
        {"Amtsgerichtsschlüssel", "A123"}, {"Grundbuchbezirk", "0100"}, {"Grundbuchblatt", "123"}, {"BVNR", "0001"},
        {"Buchungsart", "1"}, {"Flurstück", "00012/000"}, {"Nutzungsart", "21-001 0001234"}, {"Fläche", "000001234"},
        {"Prüfzeichen", "12A"}, {"Aktualitätsnummer", "07"}, {"Eigentümerposition", "1"},
        {"Name", "Mustermann,Erika"}, {"Namenszusatz", ""}, {"Straße", "Hauptstraße 1"},
        {"Ort", "12345 Musterstadt"}, {"Eigentümerzusatz", "Erbengemeinschaft"}, {"sonstigesBOV", ""},
        {"Lagebezeichnung", "Hauptstraße 12"}, {"Straßenschlüssel", "00100"}, {"Rechtswert", "3345678.9"},
        {"Hochwert", "5812345.6"}, {"checkdruck", "False"}, {"Nutzung_tatsächlich", ""}, {"NA_Klassifizierung", ""},
        {"NA-Fläche", ""}, {"NrStp", ""},
    };
    struct Fall { const char* datei; const Spalte* spalten; };
    for (const Fall& f : {Fall{"format32.wldge", format32}, Fall{"format35.wldge", format35}}) {
        SCOPED_TRACE(f.datei);
        DataGrid grid;
        Umgebung u;
        ASSERT_TRUE(WLDGESchnellEinlesen(Datei(f.datei), grid, u.u));
        ASSERT_EQ(grid.SpaltenAnzahl(), int(std::size(format32)));
        for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
            EXPECT_EQ(grid.SpaltenSchlüssel(s), U(f.spalten[s - 1].schlüssel)) << s;
            EXPECT_EQ(grid.Zelle(1, s).toStdString(), f.spalten[s - 1].wert) << f.spalten[s - 1].schlüssel;
        }
    }
}

TEST_F(WLDGE, InsGridJeFlurstück)
{
    EigentümerJeFlurstückWert = true;
    DataGrid grid;
    Umgebung u;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u.u));
    EXPECT_EQ(grid.ZeilenAnzahl(), 4);
    EXPECT_EQ(grid.Zelle(1, U("Name")), U("Mustermann,Erika; Müller Hans; Schmidt,Jörg; Bäcker GmbH"));
    EXPECT_EQ(grid.Zelle(1, U("Eigentümerposition")), U("4"));

    DataGrid g35;
    EigentümerJeFlurstückWert = false;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format35.wldge"), g35, u.u));
    EXPECT_TRUE(EigentümerJeFlurstückWert);  // format 35: one booking per row already
    EXPECT_EQ(u.art, Datenart::WLDGE35);
    EXPECT_EQ(g35.ZeilenAnzahl(), 4);
    EXPECT_EQ(u.panel[5], U("4 Zeilen erzeugt  "));
}

TEST_F(WLDGE, FalscheEingabenLassenDasGridStehen)
{
    struct Fall { const char* datei; QString meldung; };
    const Fall fälle[] = {
        {"gemischt.wldge", WLDGEMeldungB(U("35"))},
        {"kennung33.wldge", WLDGEMeldungA(U("33"), Datei("kennung33.wldge"))},
        {"ohne_kopf.wldge", WLDGEMeldungA(U("1."), Datei("ohne_kopf.wldge"))},  // columns 34-35 of line 11
        {"leer.wldge", WLDGEMeldungA(QString(), Datei("leer.wldge"))},
        {"ohne_flurstuecke.wldge", WLDGEMeldungC()},
    };
    DataGrid grid;
    grid.SpalteHinzufügen(U("x"), U("x"), 1000);
    grid.ZeileHinzufügen(U("bleibt"));
    for (const Fall& f : fälle) {
        Dienst().einträge.clear();
        const QByteArray vorher = Bytes(Datei(f.datei));
        EXPECT_FALSE(WLDGESchnellEinlesen(Datei(f.datei), grid)) << f.datei;
        EXPECT_EQ(Dienst().LetzterText(), f.meldung) << f.datei << ": " << Dienst().LetzterText().toStdString();
        EXPECT_EQ(grid.ZeilenAnzahl(), 1);
        EXPECT_EQ(grid.Zelle(1, 1), U("bleibt"));
        EXPECT_EQ(Bytes(Datei(f.datei)), vorher);
    }
    // A missing file: message E.
    Dienst().einträge.clear();
    EXPECT_FALSE(WLDGESchnellEinlesen(Datei("fehlt.wldge"), grid));
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.back().titel, U("Katavo/ALB-Daten laden"));
}

// The header scan reads 11 lines: a request record in line 11 is found, one in line 12 is
// not, and the message names columns 34-35 of line 11. A request record needs the blanks in
// columns 26 and 33.
TEST_F(WLDGE, AnforderungssatzInDenErstenElfZeilen)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    Testordner dir;
    struct Fall { int vorher; QByteArray kopf; bool gefunden; };
    const QByteArray kopf = original[0].chopped(1);
    QByteArray ohneBlank26 = kopf, ohneBlank33 = kopf;
    ohneBlank26[25] = 'x';
    ohneBlank33[32] = 'x';
    const Fall fälle[] = {{10, kopf, true}, {11, kopf, false}, {0, ohneBlank26, false}, {0, ohneBlank33, false}};
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.vorher);
        QByteArray daten;
        for (int i = 1; i <= f.vorher; ++i)   // lines of a class no reader reads; "xy" in columns 34-35
            daten += "0" + QByteArray(32, ' ') + (i == 11 ? "xy" : "ab") + "\r\n";
        daten += f.kopf + "\r\n";
        for (qsizetype i = 1; i < original.size(); ++i)
            daten += original[i] + (original[i].isEmpty() ? "" : "\n");
        const QString pfad = dir.filePath(QStringLiteral("kopf.wldge"));
        Anlegen(pfad, daten);
        Dienst().einträge.clear();
        DataGrid grid;
        EXPECT_EQ(WLDGESchnellEinlesen(pfad, grid), f.gefunden);
        if (f.gefunden)
            EXPECT_EQ(grid.ZeilenAnzahl(), 9);
        else
            EXPECT_EQ(Dienst().LetzterText(),
                      WLDGEMeldungA(f.vorher == 11 ? U("xy") : QString::fromLatin1(original[10].mid(33, 2)), pfad));
    }
}

// An owner header whose columns 26-27 are neither " 1" nor " 2" is no owner line: the
// read passes over it (once read it again for ever) and takes the holding's owners from
// the next header on.
TEST_F(WLDGE, EigentümerkopfOhneKennung1Oder2)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    ASSERT_TRUE(original[1].startsWith("2120001-000123          7 10001.01."));
    Testordner dir;
    for (const char* kennung : {" 3", "  ", "x1"}) {
        SCOPED_TRACE(kennung);
        QList<QByteArray> zeilen = original;
        zeilen[1].replace(25, 2, kennung);
        const QString pfad = dir.filePath(QStringLiteral("kopf.wldge"));
        Anlegen(pfad, zeilen.join('\n'));
        Frist frist(4, "the quick read of an owner header without owner kind");
        WLDGEZeilen z;
        ASSERT_TRUE(z.Laden(pfad));
        WLDGESchnellErgebnis e;
        QString meldung;
        bool kritisch = false;
        ASSERT_TRUE(WLDGESchnellLesen(z, WLDGESchnellOptionen(), e, &meldung, &kritisch)) << meldung.toStdString();
        ASSERT_EQ(e.zeilen.size(), 4u);
        const FlurstückZeile* f1 = Zeile(e, "00012/000");
        ASSERT_TRUE(f1);
        EXPECT_EQ(f1->Name, U(" Müller Hans; Schmidt,Jörg; Bäcker GmbH"));
        EXPECT_EQ(f1->Eigentümerposition, U("3"));
        EXPECT_EQ(f1->Straße, U(" Mühlenweg 2; Am Bach 3; Hauptstraße 9"));
        const FlurstückZeile* f2 = Zeile(e, "00013/002");
        ASSERT_TRUE(f2);
        EXPECT_EQ(f2->Name, U(" Müller Hans; Schmidt,Jörg"));
        EXPECT_EQ(f2->Eigentümerposition, U("2"));

        // The same through the open command: the grid gets its rows, and the only box is
        // the one of the parcels without owner that the fixture has anyway.
        Dienst().einträge.clear();
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(pfad, grid));
        EXPECT_EQ(grid.ZeilenAnzahl(), 7);   // one per owner: 3 + 2, and the two without
        EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + WLDGEMeldungD(2)});
    }
}

TEST_F(WLDGE, AbgebrochenerDialogLiestNichts)
{
    DataGrid grid;
    AlbUmgebung u;
    u.optionen = [] { return false; };
    EXPECT_FALSE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    EXPECT_EQ(grid.ZeilenAnzahl(), 0);
    EXPECT_EQ(ImportFormat, U("32"));
    EXPECT_TRUE(ImportXMLFormat);
}

// The names of the key tables: a county's and a municipality's come from the first record
// of the key that has a name, a court's from the last record of its key.
TEST_F(WLDGE, KreisUndGemeindeVomErstenSatzMitNamenGerichtVomLetzten)
{
    QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
    const int kreis = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith("712060 "); });
    const int gericht = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith("8A123 "); });
    ASSERT_GE(kreis, 0);
    ASSERT_GT(gericht, kreis);
    zeilen.insert(gericht + 1, "8A123" + QByteArray(21, ' ') + "A0 Letztes Gericht\r");
    zeilen.insert(kreis, "712060" + QByteArray(20, ' ') + "C09   \r");
    zeilen.insert(kreis + 1, "712060" + QByteArray(20, ' ') + "C09Erster Kreis\r");
    zeilen.insert(kreis + 2, "712060020" + QByteArray(17, ' ') + "D09 \r");
    zeilen.insert(kreis + 3, "712060020" + QByteArray(17, ' ') + "D09Erste Gemeinde\r");
    const WLDGESchnellErgebnis e = ZeilenLesen(zeilen);
    const FlurstückZeile* nordfeld = Zeile(e, "00012/000");
    const FlurstückZeile* südheim = Zeile(e, "00007/000");
    ASSERT_TRUE(nordfeld);
    ASSERT_TRUE(südheim);
    EXPECT_EQ(nordfeld->Landkreis, U("Erster Kreis"));
    EXPECT_EQ(nordfeld->Gemeinde, U("Erste Gemeinde"));
    EXPECT_EQ(nordfeld->Amtsgericht, U("Letztes Gericht"));
    EXPECT_EQ(südheim->Landkreis, U("Erster Kreis"));
    EXPECT_EQ(südheim->Gemeinde, U("Ödingen"));
}

// The quick read costs what its input holds, however its lines are grouped: sixteen inputs
// of a piece each cost what one input of sixteen pieces costs. Each case grew with the
// square of its piece when read line by line from the start again: an owner's addition of
// many lines copied whole for each line, the positions of a parcel of many bookings (format
// 35) counted from each booking back to the first, and each Gemarkung record tested against
// every county, municipality and court record.
TEST_F(WLDGE, EinGrossesStückKostetWieSechzehnKleine)
{
    const QByteArray kopf32 = "10001                     E   01 32\r\n";
    const auto nummer = [](int i) { return QByteArray::number(i).rightJustified(4, '0'); };
    struct Fall
    {
        const char* was;
        int stück;
        std::function<QByteArray(int)> eingabe;   // of n lines of its kind
        std::function<void(const WLDGESchnellErgebnis&, int)> prüfen;
    };
    const std::vector<Fall> fälle = {
        {"an owner's addition of many lines", 1000,
         [&](int n) {
             QByteArray d = kopf32;
             d += "2120001-000123          7 10001.01.00000.00000 0 01 1/1\r\n";
             d += "2120001-000123            1                    1Name\r\n";
             for (int i = 1; i <= n; ++i)
                 d += "2120001-000123            2   01  Zusatz" + QByteArray::number(i) + " \r\n";
             d += "2120001-000123 0001      10   120100-001-00012/000.\r\n";
             d += "3120100-001-00012/000.12A B    1 1998/00123-01 2005/00005-01                       000001234  07\r\n";
             return d;
         },
         [](const WLDGESchnellErgebnis& e, int n) {
             ASSERT_EQ(e.zeilen.size(), 1u);
             // Each line's text trimmed, one blank between them, and the one before the
             // first that the owner list gives its first owner.
             QString t;
             for (int i = 1; i <= n; ++i)
                 t += U(" Zusatz") + QString::number(i);
             ASSERT_EQ(e.zeilen[0].Eigentümerzusatz, t);
         }},
        {"a parcel of many bookings, format 35", 500,
         [&](int n) {
             QByteArray d = "10001                     E   01 35\r\n";
             const QByteArray z = "4120100-001-00012/000     Z            00123  0001     11                   ";
             d += "4120100-001-00012/000 12A B    1 1998/00123-01 2005/00005-01                       000001234  07\r\n";
             for (int i = 1; i <= n; ++i)
                 d += z + "0\r\n" + z + "1Name" + QByteArray::number(i) + "\r\n";
             d += "4120100-001-00012/000     Z                             2      Erben\r\n";
             return d;
         },
         [](const WLDGESchnellErgebnis& e, int n) {
             // The last booking's addition reaches every booking of the parcel, which keep
             // their positions.
             ASSERT_EQ(e.zeilen.size(), size_t(n));
             for (int i = 1; i <= n; ++i) {
                 const FlurstückZeile& r = e.zeilen[size_t(i - 1)];
                 ASSERT_EQ(r.Name, U("Name") + QString::number(i));
                 ASSERT_EQ(r.Eigentümerposition, QString::number(i));
                 ASSERT_EQ(r.Eigentümerzusatz, U("Erben"));
             }
         }},
        {"Gemarkungen among as many counties, municipalities and courts", 500,
         [&](int n) {
             // Gemarkung i (key 12iiii) lies in municipality 1iiii002 of county 1iiii and
             // belongs to court iiii; the parcel lies in the last one.
             QByteArray d = kopf32;
             d += "2120001-000123          7 10001.01.00000.00000 0 01 1/1\r\n";
             d += "2120001-000123            1                    1Name\r\n";
             d += "2120001-000123 0001      10   12" + nummer(n - 1) + "-001-00001/000.\r\n";
             d += "312" + nummer(n - 1) + "-001-00001/000.12A B    1 1998/00123-01 2005/00005-01                       000001234  07\r\n";
             for (int i = 0; i < n; ++i)
                 d += "712" + nummer(i) + " 1" + nummer(i) + "002     " + nummer(i) + " B09Gemarkung" + QByteArray::number(i) + "\r\n";
             for (int i = 0; i < n; ++i)
                 d += "71" + nummer(i) + QByteArray(20, ' ') + "C09Kreis" + QByteArray::number(i) + "\r\n";
             for (int i = 0; i < n; ++i)
                 d += "71" + nummer(i) + "002" + QByteArray(17, ' ') + "D09Gemeinde" + QByteArray::number(i) + "\r\n";
             for (int i = 0; i < n; ++i)
                 d += "8" + nummer(i) + QByteArray(21, ' ') + "A0 Gericht" + QByteArray::number(i) + "\r\n";
             return d;
         },
         [](const WLDGESchnellErgebnis& e, int n) {
             ASSERT_EQ(e.zeilen.size(), 1u);
             const QString i = QString::number(n - 1);
             ASSERT_EQ(e.zeilen[0].Gemarkung, U("Gemarkung") + i);
             ASSERT_EQ(e.zeilen[0].Landkreis, U("Kreis") + i);
             ASSERT_EQ(e.zeilen[0].Gemeinde, U("Gemeinde") + i);
             ASSERT_EQ(e.zeilen[0].Amtsgericht, U("Gericht") + i);
         }},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.was);
        const std::map<int, QByteArray> eingaben = {{fall.stück, fall.eingabe(fall.stück)},
                                                    {WachstumTeile * fall.stück, fall.eingabe(WachstumTeile * fall.stück)}};
        Frist frist(240, std::string("the quick read of ") + fall.was);
        const double wachstum = Wachstum(
            [&](int teile, int n) {
                for (int t = 0; t < teile; ++t) {
                    WLDGEZeilen z;
                    z.Setzen(eingaben.at(n));
                    WLDGESchnellErgebnis e;
                    QString meldung;
                    bool kritisch = false;
                    ASSERT_TRUE(WLDGESchnellLesen(z, {}, e, &meldung, &kritisch)) << meldung.toStdString();
                    fall.prüfen(e, n);
                }
            },
            fall.stück);
        ASSERT_LT(wachstum, LinearGrenze) << wachstum;
    }
}

TEST(WLDGEProzent, HalbeZurGeradenZahl)
{
    EXPECT_EQ(ProzentGerade(20, 4000), 0);
    EXPECT_EQ(ProzentGerade(60, 4000), 2);
    EXPECT_EQ(ProzentGerade(40, 200), 20);
}
