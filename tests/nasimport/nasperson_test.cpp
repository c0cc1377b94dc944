// A person with several addresses: the reader keeps all of them in the person's link row,
// in document order (the compilation tests check that it takes the first).
#include "zusammenstellung_fixture.h"

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// One empty reference element, its line break included: Ref("hat", "X") gives <hat
// xlink:href="urn:adv:oid:X"/>.
QString Ref(const char* rel, const char* ziel)
{
    return S("<%1 xlink:href=\"urn:adv:oid:%2\"/>\n").arg(S(rel), S(ziel));
}

QString Objekt(const char* typ, const char* id, const QString& inneres)
{
    // The three-argument arg() fills all places in one pass, so a percent sign inside `inneres` is
    // not taken for a place marker; %1 is used twice, for the start and the end tag.
    return S("<wfs:member>\n<%1 gml:id=\"%2\">\n%3</%1>\n</wfs:member>\n").arg(S(typ), S(id), inneres);
}

// Wraps the finished objects in the envelope and returns the path. The name is fixed, so a second
// call with the same `u` overwrites the first file.
QString Schreiben(NasImportUmgebung& u, const QString& objekte)
{
    const QString t = S("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
                        "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\n<enthaelt>\n<wfs:FeatureCollection>\n") +
                      objekte + S("</wfs:FeatureCollection>\n</enthaelt>\n</AX_Bestandsdatenauszug>\n");
    const QString pfad = u.daten + S("personen.xml");
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(t.toUtf8());
    // `f` is closed as it goes out of scope here, so the content is on disk before the caller
    // imports it.
    return pfad;
}

}  // namespace

TEST(NasPerson, AllAddressReferencesStayInDocumentOrderOtherRelationsKeepEach)
{
    NasImportUmgebung u;
    const QString datei = Schreiben(
        u, Objekt("AX_Person", "DEBBAL0000000M01", Ref("hat", "DEBBAL0000000A02") + Ref("hat", "DEBBAL00000000a1") +
                                                      Ref("hat", "DEBBAL0000000A03")) +
               Objekt("AX_Person", "DEBBAL0000000M02", Ref("hat", "DEBBAL0000000A04")) +
               Objekt("AX_Person", "DEBBAL0000000M03", S("<nachnameOderFirma>Ohne</nachnameOderFirma>\n")) +
               // an office's addresses are not collected: each gets a link row of its own
               Objekt("AX_Dienststelle", "DEBBAL0000000D01", Ref("hat", "DEBBAL0000000A05") + Ref("hat", "DEBBAL0000000A06")));
    ASSERT_TRUE(u.Import(datei)) << u.ergebnis.fehler.toStdString();
    // One string per link row: M01 has its three targets joined by "; " in a single row, and the
    // id ending in a1 is expected as a'1. M03 has no reference and must leave no row.
    EXPECT_EQ(u.Spalte(S("SELECT id || '=' || AX_Anschrift FROM \"AX_Person_hat#AX_Anschrift\" ORDER BY rowid")),
              QStringList({S("DEBBAL0000000M01=DEBBAL0000000A02; DEBBAL00000000a'1; DEBBAL0000000A03"),
                           S("DEBBAL0000000M02=DEBBAL0000000A04")}));
    // The same two-reference input under AX_Dienststelle must give two rows with the same id, not
    // one joined value.
    EXPECT_EQ(u.Spalte(S("SELECT id || '=' || AX_Anschrift FROM \"AX_Dienststelle_hat#AX_Anschrift\" ORDER BY rowid")),
              QStringList({S("DEBBAL0000000D01=DEBBAL0000000A05"), S("DEBBAL0000000D01=DEBBAL0000000A06")}));
}
