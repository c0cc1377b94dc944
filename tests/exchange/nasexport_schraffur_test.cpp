// Land-use objects and hatches of the NAS export.
#include "database/dao.h"
#include "exchange/nasexport/tabellenpass/ggobjekte.h"
#include "exchange/nasexport/tabellenpass/ggschraffur.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A closed triangle: the last point repeats the first. The eastings carry no zone number, so a
// test can see the step put one in front.
const QStringList kWald{"412345.670,5812345.890", "412355.120,5812345.890", "412350.000,5812360.450",
                        "412345.670,5812345.890"};

TEST(Schraffur, GoldenHatchOfALandUseRecord)
{
    // The row's parts reappear in the hatch record: code 0082.0001, spacing 2.5, angle 50 and type
    // 1 become "0082.0001,0,2.5,50,1". The 33 is written in front of each easting, so 412345.670
    // comes out as 33412345.670.
    GGSchraffurSchritt s(QStringLiteral("SCH=0=0082.0001;2.5;50;1=AX_Wald\r\n"), QString(), false, 33);
    // Has to run before Schraffur, which gets only the table name and the outline and so depends
    // on the values read here. The empty callback means that no protocol line is collected.
    s.ParameterTabelle(QStringLiteral("AX_Wald"), {});
    QStringList z;
    // Passed by pointer as a running number: the hatch takes the current value for its SCH and POS
    // lines and leaves the next free one behind, here 12 and then 13.
    qint64 nr = 12;
    s.Schraffur(QStringLiteral("AX_Wald"), kWald, &nr, [&](const QString& l) { z << l; });
    EXPECT_EQ(z, (QStringList{QStringLiteral("* Schraffur AX_Wald"), QStringLiteral("SCH12: 0082.0001,0,2.5,50,1,000000"),
                              QStringLiteral("  POS12: 33412345.670,5812345.890"),
                              QStringLiteral("  POS12: 33412355.120,5812345.890"),
                              QStringLiteral("  POS12: 33412350.000,5812360.450"),
                              QStringLiteral("  POS12: 33412345.670,5812345.890")}));
    EXPECT_EQ(nr, 13);
    // an empty outline writes nothing and still takes a number
    z.clear();
    s.Schraffur(QStringLiteral("AX_Wald"), {}, &nr, [&](const QString& l) { z << l; });
    EXPECT_TRUE(z.isEmpty());
    EXPECT_EQ(nr, 14);
}

// A row without ";" is no hatch row: no hatch, one protocol line for the row however often
// it is met.
TEST(Schraffur, ARowWithoutSemicolonGivesNoHatchAndOneProtocolLine)
{
    GGSchraffurSchritt s(QStringLiteral("SCH=0=0082.0001=AX_Wald\r\n"), QString(), false, 33);
    QStringList protokoll, z;
    qint64 nr = 1;
    // Both rounds use the same step object, because it is the object that remembers having
    // reported the row. With a new object in each round the protocol would hold two lines.
    for (int i = 0; i < 2; ++i) {
        s.ParameterTabelle(QStringLiteral("AX_Wald"), [&](const QString& l) { protokoll << l; });
        s.Schraffur(QStringLiteral("AX_Wald"), kWald, &nr, [&](const QString& l) { z << l; });
    }
    EXPECT_TRUE(z.isEmpty());
    // Unlike an empty outline, which uses up a number, a row that gives no hatch leaves the
    // counter alone.
    EXPECT_EQ(nr, 1);
    EXPECT_EQ(protokoll, QStringList{QStringLiteral(", Schraffur AX_Wald: Zeile ohne gültige Werte (ALKIS_GG.dat, Zeile 1 "
                                                    "\"SCH=0=0082.0001=AX_Wald\"), keine Schraffur")});
}

// The line names the row by its line in ALKIS_GG.dat and shows the row escaped: a control
// character of the table reaches no terminal, and a "&" of the row is shown as "&amp;".
TEST(Schraffur, TheLineOfARowWithoutSemicolonNamesItsLineEscaped)
{
    GGSchraffurSchritt s(QStringLiteral("* Kopf\r\nSCH=0=0011.1013=AX_Gebaeude\r\nSCH=0=0082\x1b[2J&\a.0001=AX_Wald\r\n"), QString(),
                         false, 33);
    QStringList protokoll;
    s.ParameterTabelle(QStringLiteral("AX_Wald"), [&](const QString& l) { protokoll << l; });
    EXPECT_EQ(protokoll, QStringList{QStringLiteral(", Schraffur AX_Wald: Zeile ohne gültige Werte (ALKIS_GG.dat, Zeile 3 "
                                                    "\"SCH=0=0082&#x1B;[2J&amp;&#x7;.0001=AX_Wald\"), keine Schraffur")});
}

// A hatch row whose spacing, angle or type is no number (or missing), or whose type is no
// whole number that fits, ends the export: the error names ALKIS_GG.dat, the row's number
// and text, and the field. The table's row and a building's row alike.
TEST(Schraffur, ARowWhoseValueIsNoNumberEndsTheExportNamingTheRow)
{
    // One bad row and the error it must raise: nummer 13 for a value that is no number, 6 for a
    // number outside the type's range. The flag gebäude picks the building reader instead of the
    // table reader, and feld is the field name the message has to contain.
    struct Fall
    {
        const char* zeile;
        bool gebäude;
        int nummer;
        const char* feld;
    };
    // A missing value and an empty one both count as no number. "5O" ends in a letter, "1,5" fails
    // because the comma is no decimal separator, and -2147483649 is one below the smallest 32-bit
    // integer. A building row may have the word "senkrecht" as its angle, but not "waagerecht".
    const Fall fälle[] = {
        {"SCH=0=0082.0001;x;50;1=AX_Wald", false, 13, "Abstand"},
        {"SCH=0=0082.0001;;50;1=AX_Wald", false, 13, "Abstand"},
        {"SCH=0=0082.0001;2.5;5O;1=AX_Wald", false, 13, "Winkel"},
        {"SCH=0=0082.0001;2.5;50;eins=AX_Wald", false, 13, "Schraffurtyp"},
        {"SCH=0=0082.0001;2.5;50=AX_Wald", false, 13, "Schraffurtyp"},
        {"SCH=0=0082.0001;2.5;50;1e20=AX_Wald", false, 6, "Schraffurtyp"},
        {"SCH=0=0082.0001;2.5;50;-2147483649=AX_Wald", false, 6, "Schraffurtyp"},
        {"SCH=0=0011.1013;1,5;senkrecht;0=AX_Gebaeude", true, 13, "Abstand"},
        {"SCH=0=0011.1013;1;waagerecht;0=AX_Gebaeude", true, 13, "Winkel"},
        {"SCH=0=0011.1013;1;senkrecht;x=AX_Gebaeude_2000", true, 13, "Schraffurtyp"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.zeile);
        // The row is the file's third line, after a comment and another kind's row.
        const QString zeile = QString::fromUtf8(f.zeile);
        GGSchraffurSchritt s(QStringLiteral("* Schraffuren\r\nO=0=0081.0253=AX_Wald\r\n") + zeile + QStringLiteral("\r\n"),
                             QString(), false, 33);
        QStringList protokoll;
        // The building reader is called here with the function code itself instead of a record, so
        // no database is needed. Code 2000 meets both the plain AX_Gebaeude rows and the one for
        // AX_Gebaeude_2000.
        const auto lesen = [&] {
            if (f.gebäude)
                s.ParameterGebaeude("2000", 0, [&](const QString& l) { protokoll << l; });
            else
                s.ParameterTabelle(QStringLiteral("AX_Wald"), [&](const QString& l) { protokoll << l; });
        };
        // The error has to come from reading the parameters, before any hatch line could be
        // written.
        try {
            lesen();
            ADD_FAILURE() << "no error";
        } catch (const DBFehler& e) {
            EXPECT_EQ(e.nummer, f.nummer);
            // For the first case this gives: Typen unverträglich (ALKIS_GG.dat, Zeile 3
            // "SCH=0=0082.0001;x;50;1=AX_Wald": Abstand ist keine Zahl).
            const QString erwartet = (f.nummer == 13 ? QStringLiteral("Typen unverträglich") : QStringLiteral("Überlauf")) +
                                     QStringLiteral(" (ALKIS_GG.dat, Zeile 3 \"") + zeile + QStringLiteral("\": ") +
                                     QString::fromUtf8(f.feld) +
                                     (f.nummer == 13 ? QStringLiteral(" ist keine Zahl)")
                                                     : QStringLiteral(" ist keine ganze Zahl im gültigen Bereich)"));
            EXPECT_EQ(e.beschreibung, erwartet) << e.beschreibung.toStdString();
        }
        // The error is the only report. A protocol line belongs to the milder case of a row
        // without ";", where the export goes on.
        EXPECT_TRUE(protokoll.isEmpty());
    }

    // The bounds of a type that fits, and a row of text around its numbers, still hatch.
    for (const char* typ : {"2147483647", "-2147483648", " 3 "}) {
        SCOPED_TRACE(typ);
        GGSchraffurSchritt s(QStringLiteral("SCH=0=0082.0001; 2.5 ;50;") + QLatin1String(typ) + QStringLiteral("=AX_Wald\r\n"),
                             QString(), false, 33);
        s.ParameterTabelle(QStringLiteral("AX_Wald"), {});
        QStringList z;
        qint64 nr = 1;
        s.Schraffur(QStringLiteral("AX_Wald"), kWald, &nr, [&](const QString& l) { z << l; });
        // Heading, SCH line and four POS lines. The assertion stops the test before z[1] is read
        // from a shorter list.
        ASSERT_EQ(z.size(), 6);
        // Blanks around a number are accepted on reading and not written: " 2.5 " appears as 2.5
        // and " 3 " as 3.
        EXPECT_EQ(z[1], QStringLiteral("SCH1: 0082.0001,0,2.5,50,") + QString::fromLatin1(typ).trimmed() + QStringLiteral(",000000"));
    }
}

TEST(Schraffur, BuildingRowOfTheShippedKindIsVerticalToTheLongestEdge)
{
    Testordner dir;
    Datenbank nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Gebaeude (id TEXT, gebaeudefunktion TEXT, position TEXT)"));
    // A rectangle of 10 by 5 whose first edge, from 0 0 to 10 0, runs east and is one of the two
    // longest.
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Gebaeude VALUES ('g', '2000', '0 0 10 0 10 5 0 5 0 0')"));
    GGSchraffurSchritt s(QStringLiteral("SCH=0=0011.1013;1;senkrecht;0=AX_Gebaeude\r\n"), QString(), false, 0);
    Datensatz rs = Datensatz::Tabelle(nas, QStringLiteral("AX_Gebaeude"));
    // The angle is worked out here from the record's position. The outline given to Schraffur
    // below is a single point without any edge, so the 200 in the result can only stem from this
    // call.
    s.ParameterGebaeude(rs, {});
    QStringList z;
    qint64 nr = 1;
    s.Schraffur(QStringLiteral("AX_Gebaeude"), {QStringLiteral("0.000,0.000")}, &nr, [&](const QString& l) { z << l; });
    ASSERT_EQ(z.size(), 3);
    EXPECT_EQ(z[1], QStringLiteral("SCH1: 0011.1013,0,1,200,0,000000"));   // longest edge east: 100 gon, + 100
}

TEST(Schraffur, DxfOutlinesPerRingAndLandUseObjects)
{
    // With true as third argument the step writes DXF outlines, and does so without any table row,
    // as the table text is empty.
    GGSchraffurSchritt s(QString(), QString(), true, 33);
    s.ParameterTabelle(QStringLiteral("AX_Flurstueck"), {});
    QStringList z;
    qint64 nr = 4;
    // Two rings in one list: a ring ends where its first point comes back, so the first has four
    // points and the second three. Each becomes a hatch with a number of its own, 4 and 5, which
    // leaves the counter at 6.
    s.Schraffur(QStringLiteral("AX_Flurstueck"), {"1.000,1.000", "2.000,1.000", "1e+101,5", "1.000,1.000", "7.000,7.000",
                                                  "8.000,7.000", "7.000,7.000"},
                &nr, [&](const QString& l) { z << l; });
    EXPECT_EQ(nr, 6);
    EXPECT_EQ(z.count(QStringLiteral("SCH4: 1.233,0,0,0,11,000000")), 1);
    EXPECT_EQ(z.count(QStringLiteral("SCH5: 1.233,0,0,0,11,000000")), 1);
    // An easting in exponent form is written as it stands. With the zone in front it would read
    // 331e+101, another number.
    EXPECT_TRUE(z.contains(QStringLiteral("  POS4: 1e+101,5")));

    Testordner dir;
    Datenbank nas = Datenbank::Erstellen(dir.filePath(QStringLiteral("nas.sqlite")));
    nas.Ausführen(QStringLiteral("CREATE TABLE AX_Moor (id TEXT, position TEXT)"));
    // The leading blank is deliberate: the object's place must still be the first pair, 1 and 2,
    // written as 331.000,2.000 with the zone and three decimals.
    nas.Ausführen(QStringLiteral("INSERT INTO AX_Moor VALUES ('m', ' 1 2 3 4')"));
    GGObjektZustand o;
    o.datum = QStringLiteral("d");
    z.clear();
    Datensatz rs = Datensatz::Tabelle(nas, QStringLiteral("AX_Moor"));
    // The date of the state object and the line number 7 from the list both show up in the record,
    // as "d" and in "LI=7,2". The object number starts at 1 with a fresh state.
    s.Nutzungsobjekt(QStringLiteral("AX_Moor"), rs, {QStringLiteral("7")}, o, [&](const QString& l) { z << l; });
    EXPECT_EQ(z, (QStringList{QStringLiteral("* Objekt AX_Moor"), QStringLiteral("OO1: \"AX_Moor\",0081.0253,331.000,2.000,0,d,,,,,,,T"),
                              QStringLiteral("  OR1: LI=7,2")}));
}


// The 29 land-use tables, each by name, and neighbours that are none of them.
TEST(Schraffur, NutzungstabellenAlleNeunundzwanzig)
{
    for (const char* t :
         {"AX_UnlandVegetationsloseFlaeche", "AX_Wald", "AX_Landwirtschaft", "AX_Gehoelz", "AX_Heide", "AX_Moor",
          "AX_Sumpf", "AX_UnkultivierteFlaeche", "AX_Strassenverkehr", "AX_Weg", "AX_Platz", "AX_Bahnverkehr",
          "AX_Flugverkehr", "AX_Schiffsverkehr", "AX_Wohnbauflaeche", "AX_Fliessgewaesser", "AX_Hafenbecken",
          "AX_StehendesGewaesser", "AX_Meer", "AX_IndustrieUndGewerbeflaeche", "AX_Halde", "AX_Bergbaubetrieb",
          "AX_TagebauGrubeSteinbruch", "AX_FlaecheGemischterNutzung", "AX_FlaecheBesondererFunktionalerPraegung",
          "AX_SportFreizeitUndErholungsflaeche", "AX_Friedhof", "AX_Boeschungsflaeche", "AX_Gelaendekante"})
        EXPECT_TRUE(GGNutzungsTabelle(QString::fromLatin1(t))) << t;
    // The name must match exactly: another case, a trailing blank or a missing prefix is enough to
    // be refused, and so is an empty name.
    for (const char* t : {"AX_Gebaeude", "AX_Flurstueck", "AX_wald", "AX_Wald ", "Wald", "AX_Wasserlauf", ""})
        EXPECT_FALSE(GGNutzungsTabelle(QString::fromLatin1(t))) << t;
}

}  // namespace
