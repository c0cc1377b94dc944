// Service answers on any bytes: a capabilities answer as the row request reads it (decoded,
// parsed, on a parse error repaired from its own text and parsed again; then the request
// mark, legend, scale and the layer list, and the layer entries the list gives), and a
// gazetteer answer (whether it holds hits, the addresses of its result documents).
#include "common/http.h"
#include "fuzzhilfe.h"
#include "services/dienst_anfrage.h"
#include "services/gazetteer_anfrage.h"
#include "services/layer_texte.h"
#include "services/webservice_anfrage.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QByteArray b = fuzz::Bytes(daten, länge);

    pugi::xml_document dok;
    XmlParseFehler fehler;
    bool geladen = XmlUtf8Laden(dok, HttpTextDekodierenUtf8(b, QStringLiteral("application/vnd.ogc.wms_xml")), &fehler);
    if (!geladen) {
        ParseFehlerMeldung(fehler);
        const QString text = FehlerElementEntfernen(fehler.elementZeile, HttpTextDekodieren(b));
        fehler = {};
        geladen = XmlTextLaden(dok, text, &fehler);
    }
    if (geladen) {
        const CapabilitiesWerte w = CapabilitiesAuswerten(dok);
        QString maßstab;
        MaßstabText(w.maßstab, &maßstab);
        const QString layer = SuchInXML(dok, QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Title"));
        QStringList wahr;
        for (int i = 0; i <= LayerIndexMax && i < 100000; ++i)
            wahr << (i % 3 ? QStringLiteral("true") : QStringLiteral("false"));
        LayerEinträge(layer, wahr.join(QLatin1Char(',')));
        XmlSerialisieren(dok);
    }
    CapabilitiesAuswerten(b);

    const QString antwort = QString::fromUtf8(b);
    GazetteerHatErgebnis(antwort);
    GazetteerDokumentAdressen(antwort);
    fuzz::Aufräumen();
    return 0;
}
