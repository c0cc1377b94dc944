// The XML-to-table loader of service answers on any file: the answer into table `XML` of
// the database beside it (record level found from the text, or the one the first byte
// names), a second load appended, and the table evaluated as the place search does.
#include "database/xmltabelle.h"
#include "fuzzhilfe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    const int ebene = länge > 0 && daten[0] >= '1' && daten[0] <= '4' ? daten[0] - '0' : 0;
    const QString xml = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("tmp_dao_Gaz.xml"));
    OpenXMLDocumentAndFillStructure(xml, ebene, false, false);
    OpenXMLDocumentAndFillStructure(xml, 0, true, false);
    GazetteerSuchfenster fenster;
    XMLGazetteerAuswerten(XMLDatenbankPfad(xml), QStringLiteral("XML"), fenster);
    fuzz::Aufräumen();
    return 0;
}
