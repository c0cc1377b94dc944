#pragma once
// Shared set-up of the NAS reader tests: a config folder with the shipped node file and
// code lists and a fixed reference-system table, a working directory, and the import.
#include "database/dao.h"
#include "nasimport/naseinlesen.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// readable failures for texts
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline QString NasFixture(const QString& name) { return QStringLiteral(KATAVO_TEST_DATA "/nasimport/") + name; }
inline QString NasSample() { return QStringLiteral(KATAVO_SOURCE_DIR "/samples/bestandsdatenauszug.xml"); }

class NasImportUmgebung
{
public:
    NasImportUmgebung()
    {
        config = dir.path() + QStringLiteral("/config");
        arbeit = dir.path() + QStringLiteral("/arbeit/");
        daten = dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(config);
        QDir().mkpath(arbeit);
        QDir().mkpath(daten);
        for (const char* n : {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat"})
            QFile::copy(QStringLiteral(KATAVO_SOURCE_DIR "/config/") + QLatin1String(n), config + QLatin1Char('/') + QLatin1String(n));
        QFile::copy(NasFixture(QStringLiteral("config/ALKIS_EPSG.dat")), config + QStringLiteral("/ALKIS_EPSG.dat"));
    }
    // Copies a data file into the data folder (the test then sees what the import wrote beside it).
    QString Kopie(const QString& quelle)
    {
        const QString ziel = daten + QFileInfo(quelle).fileName();
        QFile::remove(ziel);
        QFile::copy(quelle, ziel);
        return ziel;
    }
    bool Import(const QString& datei, NasImportOptionen o = {})
    {
        o.nasDatei = datei;
        o.arbeitsverzeichnis = arbeit;
        o.configOrdner = config;
        if (o.datenbankDatei.isEmpty())
            o.datenbankDatei = QStringLiteral("_tmpDAOdbFile%1.sqlite").arg(++nummer);
        return DAO_ALKISEinlesen(o, &ergebnis);
    }
    // The first column of the first row, or "<null>" for no row.
    QString Wert(const QString& sql, const std::vector<::Wert>& werte = {})
    {
        const ::Wert w = ALKISDatenbank.Einzelwert(sql, werte);
        return w.IstNull() ? QStringLiteral("<null>") : w.Text();
    }
    long long Anzahl(const QString& tabelle)
    {
        return ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(tabelle)).Ganzzahl();
    }
    QStringList Spalte(const QString& sql)
    {
        QStringList l;
        auto a = ALKISDatenbank.Vorbereiten(sql);
        while (a.Schritt())
            l << a.Text(0);
        return l;
    }

    QTemporaryDir dir;
    QString config, arbeit, daten;
    NasImportErgebnis ergebnis;
    int nummer = 0;
};
