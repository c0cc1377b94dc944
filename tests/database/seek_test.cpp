// Index seek lookups on table record sets.
#include "common/zitat.h"
#include "database/dao.h"
#include "hilfe.h"

namespace {
// A link table of point locations: id -> group (survey point), plus a text field.
Datenbank Punkte(DbTest& t, Datenbank db)
{
    // The checks are non-fatal, so a failed step shows up here first and then again in the tests
    // that use the table.
    EXPECT_TRUE(DAO_CreatedNewTable(db, QStringLiteral("L"), QStringLiteral("id"), dbText));
    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("L"), QStringLiteral("grp"), dbText, 0));
    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("L"), QStringLiteral("a"), dbText, 0));
    EXPECT_TRUE(DAO_CreateField(db, QStringLiteral("L"), QStringLiteral("b"), dbText, 0));
    // The seeks name their index as "id" or "grp". The fields a and b get none, and grp must allow
    // duplicates because G1 has three rows.
    EXPECT_TRUE(DAO_CreateIndex(db, QStringLiteral("L"), QStringLiteral("id"), false, false, QString()));
    EXPECT_TRUE(DAO_CreateIndex(db, QStringLiteral("L"), QStringLiteral("grp"), false, false, QString()));
    // Group sizes are chosen on purpose: G1 has three rows, G3 two, G2 and g4 one. p1 carries the
    // separator "#" inside a value, p2 has a Null in b, and Mx and g4 differ in case from the keys
    // used to look for them. The expected lists follow the order of insertion.
    db.Ausführen(QStringLiteral(
        "INSERT INTO L (id, grp, a, b) VALUES "
        "('p1', 'G1', 'x#1', 'y1'), ('p2', 'G1', 'x2', NULL), ('p3', 'G1', 'x3', 'y3'), "
        "('q1', 'G2', 'u', 'v'), ('r1', 'G3', 'w', 'z'), ('r2', 'G3', 'w2', 'z2'), ('Mx', 'g4', 'm', 'n')"));
    return db;
}
}  // namespace

// The key is tested before anything else: a missing table or index named beside a blank key causes
// no error. The answers differ by function, "-1" from DAO_SeekWert and an empty string from the
// other text lookups.
TEST_F(DbTest, BlankKeysAreAnsweredAtOnce)
{
    Datenbank db = Punkte(*this, Neu());
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("L"));
    const QString blank = QStringLiteral("   ");
    // The table does not exist. With a real key this would give an empty string and a log line, as
    // SeekWertLogsARepeatedFailureOnce shows.
    EXPECT_EQ(DAO_SeekWert(db, blank, QStringLiteral("Fehlt"), QStringLiteral("id"), QStringLiteral("a")), QStringLiteral("-1"));
    EXPECT_EQ(DAO_SeekAlle(rs, blank, QStringLiteral("id"), QStringLiteral("a")), QString());
    EXPECT_EQ(DAO_Seek(rs, QStringLiteral("id"), QStringLiteral("a"), blank), QString());
    EXPECT_EQ(DAO_SeekAX_PunktortAU(rs, QStringLiteral("id"), QStringLiteral("grp"), blank), QString());
    EXPECT_FALSE(DAO_SeekVorhanden(rs, QStringLiteral("fehlt"), blank));   // not even the index is looked at
    EXPECT_TRUE(protokoll.isEmpty());
}

// DAO_SeekAlle collects every row of a key, with "#" between fields and "}" between rows; DAO_Seek
// reads one row. They also treat a miss differently: an empty string from the first, "-1" from the
// second.
TEST_F(DbTest, SeekAlleAndSeekPackFields)
{
    Datenbank db = Punkte(*this, Neu());
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("L"));
    // feld names the index to seek in, felder the fields to return. The two functions take these
    // in different orders, so mind the argument order in each loop.
    struct Fall { const char* schlüssel; const char* feld; const char* felder; const char* ergebnis; };
    // For G3 the walk meets r1 and r2 and gives r1#w}r2#w2; the blanks around "#" in the field
    // list do not matter. A caller cannot tell an unknown key, a missing field, a missing index
    // and a Null apart, as all of them end in an empty string.
    for (Fall f : {
             Fall{"G3", "grp", "id # a", "r1#w}r2#w2"},
             Fall{"G1", "grp", "id", "p1}p2}p3"},
             Fall{"G1", "grp", "id#b", ""},          // a Null among the listed fields spoils everything
             Fall{"G2", "grp", "a#b", "u#v"},
             Fall{"p1", "id", "a#b", "x1#y1"},       // "#" inside a value removed
             Fall{"p1", "id", "a", "x#1"},           // one field: unchanged
             Fall{"G9", "grp", "a", ""},
             Fall{"G4", "grp", "a", ""},             // the seek finds g4 case-blind, the walk compares exactly
             Fall{"G2", "grp", "fehlt", ""},
             Fall{"G2", "fehlt", "a", ""},
         })
        EXPECT_EQ(DAO_SeekAlle(rs, QString::fromUtf8(f.schlüssel), QString::fromUtf8(f.feld), QString::fromUtf8(f.felder)),
                  QString::fromUtf8(f.ergebnis))
            << f.schlüssel << " " << f.felder;

    // With several fields the parts keep their places: p2 gives x2, nothing, G1, hence two "#" in
    // a row. Since a "#" in a value is kept, x#1#y1 cannot be split back reliably. An empty string
    // stands for a missing index or a lone Null, "-1" for an unknown key.
    for (Fall f : {
             Fall{"p2", "id", "a#b#grp", "x2##G1"},   // a Null is an empty part
             Fall{"p1", "id", "a#b", "x#1#y1"},        // "#" stays
             Fall{"P1", "id", "a", "x#1"},             // seek is case-blind
             Fall{"p2", "id", "b", ""},                // one field without value
             Fall{"zz", "id", "a", "-1"},
             Fall{"p1", "fehlt", "a", ""},
         })
        EXPECT_EQ(DAO_Seek(rs, QString::fromUtf8(f.feld), QString::fromUtf8(f.felder), QString::fromUtf8(f.schlüssel)),
                  QString::fromUtf8(f.ergebnis))
            << f.schlüssel << " " << f.felder;
    EXPECT_TRUE(DAO_SeekVorhanden(rs, QStringLiteral("id"), QStringLiteral("MX")));
    EXPECT_FALSE(DAO_SeekVorhanden(rs, QStringLiteral("id"), QStringLiteral("nix")));
    // Unlike the two functions above, this one lets the error out instead of turning it into a
    // return value.
    EXPECT_THROW(DAO_SeekVorhanden(rs, QStringLiteral("fehlt"), QStringLiteral("p1")), DBFehler);
}

// The asked id leads to its group, and the group to another id. In G1 the answer is the first row
// that is not the asked one: p1 gives p2, p3 gives p1.
TEST_F(DbTest, SeekPunktortFindsThePartner)
{
    Datenbank db = Punkte(*this, Neu());
    Datensatz rs = Datensatz::Tabelle(db, QStringLiteral("L"));
    auto partner = [&](const char* k) {
        return DAO_SeekAX_PunktortAU(rs, QStringLiteral("id"), QStringLiteral("grp"), QString::fromUtf8(k));
    };
    EXPECT_EQ(partner("q1"), QStringLiteral("-1"));   // group of one
    EXPECT_EQ(partner("r1"), QStringLiteral("r2"));   // group of two, whichever is asked
    EXPECT_EQ(partner("r2"), QStringLiteral("r1"));
    EXPECT_EQ(partner("p1"), QStringLiteral("p2"));
    EXPECT_EQ(partner("p3"), QStringLiteral("p1"));
    // An unknown id gives the same "-1" as a point alone in its group.
    EXPECT_EQ(partner("nix"), QStringLiteral("-1"));
    // Finding no partner is no error, so the single message counted further down belongs to the
    // missing index.
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(DAO_SeekAX_PunktortAU(rs, QStringLiteral("id"), QStringLiteral("fehlt"), QStringLiteral("p1")), QString());
    // Fatal on purpose, because the next line reads element 0.
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("Err_DAO_SeekAX_PunktortAU: ")));
}

// Not finding a key is an ordinary answer and stays out of the log; failures return an empty
// string and are logged.
TEST_F(DbTest, SeekWertLogsARepeatedFailureOnce)
{
    Datenbank db = Punkte(*this, Neu());
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("p3"), QStringLiteral("L"), QStringLiteral("id"), QStringLiteral("b")),
              QStringLiteral("y3"));
    // Both the key and the table name match regardless of case.
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("P3"), QStringLiteral("l"), QStringLiteral("id"), QStringLiteral("a")),
              QStringLiteral("x3"));
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("zz"), QStringLiteral("L"), QStringLiteral("id"), QStringLiteral("a")),
              QStringLiteral("-1"));
    EXPECT_TRUE(protokoll.isEmpty());
    // names holding "&", a line feed, a terminal's controls and a right-to-left override are
    // logged escaped, in the error and beside it
    const QString fehlt = QString::fromUtf16(u"Fe&hlt\x1b]0;t\x07\n\x202e");
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("p1"), fehlt, QStringLiteral("id"), QStringLiteral("a")), QString());
    // The same failure again returns the same empty string but adds no second line, so the log
    // still holds one entry.
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("p1"), fehlt, QStringLiteral("id"), QStringLiteral("a")), QString());
    ASSERT_EQ(protokoll.size(), 1);
    EXPECT_TRUE(protokoll[0].contains(QStringLiteral(", ERR: 3078 Die Tabelle '") + SatzText(fehlt) + QStringLiteral("' wurde")));
    EXPECT_TRUE(protokoll[0].endsWith(QStringLiteral(", Tabelle: ") + SatzText(fehlt) + QStringLiteral(", Index: id...\r\n")))
        << protokoll[0].toStdString();
    // Each line starts with the time of day in eight characters.
    EXPECT_TRUE(QTime::fromString(protokoll[0].left(8), QStringLiteral("HH:mm:ss")).isValid());
    // The table exists this time and the index does not, so the error text differs and a new line
    // is written.
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("p1"), QStringLiteral("L"), fehlt, QStringLiteral("a")), QString());
    ASSERT_EQ(protokoll.size(), 2);
    EXPECT_TRUE(protokoll[1].contains(QStringLiteral(", ERR: 3015 '") + SatzText(fehlt) + QStringLiteral("' ist kein Index")));
    EXPECT_TRUE(protokoll[1].endsWith(QStringLiteral(", Tabelle: L, Index: ") + SatzText(fehlt) + QStringLiteral("...\r\n")))
        << protokoll[1].toStdString();
    // A field without value is an error too, and a different line.
    EXPECT_EQ(DAO_SeekWert(db, QStringLiteral("p2"), QStringLiteral("L"), QStringLiteral("id"), QStringLiteral("b")), QString());
    // Three distinct failures, three lines, although four calls failed.
    EXPECT_EQ(protokoll.size(), 3);
}
