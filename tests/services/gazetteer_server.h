#pragma once
// A gazetteer on loopback for the search tests: the search request is answered by its
// decoded filter value with one of the answer fixtures, result documents are served from
// tests/data/services/gazetteer ("{BASIS}" in a fixture becomes the server's address). The
// test's program folder holds a settings file naming the server and a Gemarkung list.
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"
#include "support/testserver.h"

#include "common/einstellungen.h"
#include "common/global.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <string>

inline QString GazetteerFixtur(const char* name)
{
    return Testdaten("/services/gazetteer/") + QString::fromUtf8(name);
}

// The decoded value of a query parameter of a recorded request.
inline QString Parameter(const TestAnfrage& a, const char* name)
{
    return QUrlQuery(QString::fromStdString(a.Abfrage())).queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded);
}

class GazetteerUmgebung
{
public:
    GazetteerUmgebung()
        : server([this](const TestAnfrage& a, TestVerbindung& v) { Bedienen(a, v); })
    {
        ProgrammOrdner = ordner.path();
        QDir().mkpath(ordner.filePath("config"));
        QDir().mkpath(ordner.filePath("work"));
        tempArbeitsverzeichnis = ordner.filePath("work") + '/';
        EinstellungenSchreiben(QString::fromStdString(server.Basis()));
        Anlegen(ordner.filePath("config/ALKIS_Gemarkungen.dat"), "120000=Potsdam\r\n120000.121927=Bornim\r\n");
        EPSG = QStringLiteral("25833");
    }
    void EinstellungenSchreiben(const QString& basis)
    {
        Anlegen(ordner.filePath("config/Katavo.dat"), ("GazetteerBasisadresse = " + basis + "\r\n").toUtf8());
        EinstellungenCacheLeeren();
    }
    // The search requests (not the documents) received so far.
    std::vector<TestAnfrage> Suchanfragen()
    {
        std::vector<TestAnfrage> s;
        for (const TestAnfrage& a : server.Anfragen())
            if (a.Pfad() == "/ows/easyToUseGazetteer.php")
                s.push_back(a);
        return s;
    }
    QString Arbeit(const QString& name) const { return tempArbeitsverzeichnis + name; }

    Testordner ordner;
    TestServer server;

private:
    static std::string Lesen(const QString& pfad)
    {
        const QByteArray b = Bytes(pfad);
        return std::string(b.constData(), size_t(b.size()));
    }
    void Bedienen(const TestAnfrage& a, TestVerbindung& v)
    {
        auto mitBasis = [this](std::string t) {
            const std::string marke = "{BASIS}";
            for (size_t p; (p = t.find(marke)) != std::string::npos;)
                t.replace(p, marke.size(), server.Basis());
            return t;
        };
        if (a.Pfad() == "/ows/easyToUseGazetteer.php") {
            const QString filter = Parameter(a, "Filter");
            const char* datei = "antwort_leer.xml";
            if (filter == QLatin1String("fehler500"))
                return v.Antwort(500, "kaputt");
            // An answer slower than a shortened time limit: held until the server stops, so
            // that only the limit ends it.
            if (filter == QLatin1String("langsam")) {
                v.Warten(600000);
                return v.Antwort(200, mitBasis(Lesen(GazetteerFixtur("antwort_kataster.xml"))), "text/xml");
            }
            // A parcel whose document gives its position as one "gml:pos".
            if (filter == QLatin1String("PUNKT"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature><SearchResponse url=\"{BASIS}/dok/flurstueck_punkt.xml\"/>"
                                               "</Feature></FeatureCollection>"),
                                 "text/xml");
            // A parcel whose Gemeinde holds a line feed, a ";" and double quotes.
            if (filter == QLatin1String("CSVWORTE"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature><SearchResponse url=\"{BASIS}/dok/flurstueck_csv.xml\"/>"
                                               "</Feature></FeatureCollection>"),
                                 "text/xml");
            // A Gemarkung whose name holds a terminal's controls, a line feed and a
            // right-to-left override.
            if (filter == QLatin1String("FEIND"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature type=\"Gemarkung\" count=\"1\"><SearchResponse "
                                               "url=\"{BASIS}/dok/gemarkung_feind.xml\"/></Feature></FeatureCollection>"),
                                 "text/xml");
            // Only a result document that is not XML.
            if (filter == QLatin1String("NURKAPUTT"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature><SearchResponse url=\"{BASIS}/dok/kaputt.xml\"/>"
                                               "</Feature></FeatureCollection>"),
                                 "text/xml");
            // A result address outside http and https (a fixture on the local disk).
            if (filter == QLatin1String("DATEI"))
                return v.Antwort(200, "<FeatureCollection><Feature><SearchResponse url=\"file://" +
                                          GazetteerFixtur("flurstueck.xml").toStdString() +
                                          "\"/></Feature></FeatureCollection>",
                                 "text/xml");
            // A quick answer whose first result document comes slowly.
            if (filter == QLatin1String("LANGSAMDOK"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature><SearchResponse url=\"{BASIS}/langsam/flurstueck.xml\"/>"
                                               "<SearchResponse url=\"{BASIS}/dok/flurstueck.xml\"/></Feature></FeatureCollection>"),
                                 "text/xml");
            if (filter == QLatin1String("12192700500031005000") || filter == QLatin1String("Bornim,005,31/50"))
                datei = "antwort_kataster.xml";
            else if (filter == QLatin1String("FLST"))
                datei = "antwort_flurstueck.xml";
            else if (filter == QLatin1String("12192700500099990000"))
                datei = "antwort_gemarkung.xml";
            else if (filter == QLatin1String("12192700500088880000"))
                datei = "antwort_ohne_marke.xml";
            else if (filter == QLatin1String("KAPUTT"))
                return v.Antwort(200, mitBasis("<FeatureCollection><Feature><SearchResponse url=\"{BASIS}/dok/kaputt.xml\"/>"
                                               "<SearchResponse url=\"{BASIS}/dok/fehlt.xml\"/>"
                                               "<SearchResponse url=\"{BASIS}/dok/flurstueck.xml\"/></Feature></FeatureCollection>"),
                                 "text/xml");
            else if (filter.contains(QLatin1String("Str:")))
                datei = "antwort_adresse.xml";
            return v.Antwort(200, mitBasis(Lesen(GazetteerFixtur(datei))), "text/xml");
        }
        if (a.Pfad() == "/langsam/flurstueck.xml") {
            v.Warten(600000);
            return v.Antwort(200, Lesen(GazetteerFixtur("flurstueck.xml")), "text/xml");
        }
        if (a.Pfad().rfind("/dok/", 0) == 0) {
            const QString name = QString::fromStdString(a.Pfad().substr(5));
            if (!QFileInfo::exists(GazetteerFixtur(name.toUtf8().constData())))
                return v.Antwort(404, "fehlt");
            return v.Antwort(200, Lesen(GazetteerFixtur(name.toUtf8().constData())), "text/xml");
        }
        v.Antwort(404, "fehlt");
    }
};
