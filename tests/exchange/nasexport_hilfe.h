#pragma once
// The delivery export_faelle.xml imported as the NAS window would, into a working database
// in a test's folder, with the config tables the export reads in its "config" folder.
#include "support/testhilfe.h"
#include "database/dao.h"
#include "exchange/nasexport/ggexport.h"
#include "nasimport/naseinlesen.h"
#include "support/pfade.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline const QString kExportFaelle = Testdaten("/exchange/nasexport/export_faelle.xml");

// The path of the working database; empty (with a failure recorded) when the import failed.
// `lieferung` is another delivery; `knoten` types appended to the node file (its lines, as an
// installation may add them).
inline QString ExportFaelleImportieren(const QTemporaryDir& dir, const QString& lieferung = kExportFaelle,
                                       const QByteArray& knoten = QByteArray())
{
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    ConfigTabellenKopieren(config, {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_GG.dat"});
    if (!knoten.isEmpty()) {
        QFile k(config + QStringLiteral("/ALKIS_Knoten.dat"));
        if (!k.open(QIODevice::Append) || k.write("\r\n" + knoten) != knoten.size() + 2)
            ADD_FAILURE() << "node file";
    }
    NasImportOptionen io;
    io.nasDatei = dir.filePath(QStringLiteral("export_faelle.xml"));
    QFile::copy(lieferung, io.nasDatei);
    io.arbeitsverzeichnis = dir.path() + QLatin1Char('/');
    io.configOrdner = config;
    io.datenbankDatei = QStringLiteral("nas.sqlite");
    io.epsgWählen = [] { return QStringLiteral("25833_33"); };
    NasImportErgebnis e;
    if (!DAO_ALKISEinlesen(io, &e)) {
        ADD_FAILURE() << e.fehler.toStdString();
        return QString();
    }
    return e.datenbankPfad;
}

// The options of an export run on that delivery: its file in the test's folder, the system
// of the delivery, a fixed date and time.
inline GGExportOptionen ExportFaelleOptionen(const QTemporaryDir& dir)
{
    GGExportOptionen o;
    o.ziel = dir.filePath(QStringLiteral("export_faelle.out"));
    o.configOrdner = dir.filePath(QStringLiteral("config"));
    o.arbeitsordner = dir.path();
    o.epsg = QStringLiteral("25833");
    o.zone = QStringLiteral("33");
    o.höhensystem = QStringLiteral("DE_DHHN2016_NH");
    o.titel = QStringLiteral("Katavo");
    o.datum = QStringLiteral("15.12.2026");
    o.zeit = QStringLiteral("12:00:00");
    return o;
}
