// The point-file import on any file: the file read as a GEOgraf point file (and, when the
// first byte is odd, as an SQL file of INSERT lines) into a new working copy, appended to
// that copy once more, and read as a line file with its ring check. The working copies go
// again after every input, as the point window's end removes them.
#include "fuzzhilfe.h"
#include "pointdb/linien.h"
#include "pointdb/punktdb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    const bool sql = länge > 0 && (daten[0] & 1);
    const QString pfad = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), sql ? QStringLiteral("punkte.sql")
                                                                           : QStringLiteral("punkte.pkt"));
    {
        PunktZustand z;
        const PunktErgebnis e = QGIS_einlesen(z, pfad, !sql, tempArbeitsverzeichnis);
        if (e.ok && !sql)
            QGIS_anhängen(z, pfad, z.QGISDatenbankDatei);
        if (e.ok)
            PunktSuchen(z.QGISDatenbankDatei, QStringLiteral("1"));
        ArbeitskopienAufräumen(z);
    }
    std::vector<LinienZeile> linien;
    if (LinienLesen(pfad, &linien).ok) {
        const bool zu = LinienGeschlossen(linien);
        RingSchließen(linien, !zu);
    }
    fuzz::Aufräumen();
    return 0;
}
