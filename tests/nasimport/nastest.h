#pragma once
// Shared set-up of the NAS reader tests: a config folder with the shipped node file and
// code lists and a fixed reference-system table, a working directory, and the import.
#include "database/dao.h"
#include "nasimport/naseinlesen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>


inline QString NasFixture(const QString& name) { return Testdaten("/nasimport/") + name; }
inline QString NasSample() { return Quellordner("/samples/bestandsdatenauszug.xml"); }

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
            QFile::copy(Quellordner("/config/") + QLatin1String(n), config + QLatin1Char('/') + QLatin1String(n));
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
    // A delivery of the test's own, written as `name` in the data folder and imported (the
    // working database of an earlier import closed first).
    bool TextImportieren(const QByteArray& text, const QString& name = QStringLiteral("lage.xml"))
    {
        const QString pfad = daten + name;
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(text), text.size());
        f.close();
        ALKISDatenbank.Schließen();
        return Import(pfad);
    }
    // A fixture in the data folder: the forms of the sample that differ from it in a few
    // lines are made from it here, the others copied.
    QString Fixture(const QString& name)
    {
        const QByteArray form = SampleForm(name);
        if (form.isEmpty())
            return Kopie(NasFixture(name));
        const QString ziel = daten + name;
        QFile f(ziel);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(form);
        return ziel;
    }
    // "abgeschnitten.xml": its first two thirds of lines; "doppelte_id.xml": the fifth
    // object once more after the twelfth; "unbekanntes_system.xml": a system no table
    // knows, without request number and height system. Empty for any other name.
    static QByteArray SampleForm(const QString& name)
    {
        if (name != "abgeschnitten.xml" && name != "doppelte_id.xml" && name != "unbekanntes_system.xml")
            return {};
        QFile f(NasSample());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        const QByteArray nl = text.contains("\r\n") ? "\r\n" : "\n";
        if (name == "unbekanntes_system.xml")
            text.replace("ETRS89_UTM33", "LOKAL_XY");
        QList<QByteArray> zeilen = text.split(nl.back());
        for (QByteArray& z : zeilen)
            if (nl.size() == 2 && z.endsWith('\r'))
                z.chop(1);
        if (!zeilen.isEmpty() && zeilen.back().isEmpty())
            zeilen.removeLast();
        QList<QByteArray> aus;
        if (name == "abgeschnitten.xml") {
            aus = zeilen.mid(0, zeilen.size() * 2 / 3);
        } else if (name == "doppelte_id.xml") {
            std::vector<qsizetype> anfang, ende;
            for (qsizetype i = 0; i < zeilen.size(); ++i) {
                if (zeilen[i].trimmed() == "<wfs:member>")
                    anfang.push_back(i);
                else if (zeilen[i].trimmed() == "</wfs:member>")
                    ende.push_back(i);
            }
            EXPECT_GT(anfang.size(), 12u);
            aus = zeilen.mid(0, anfang[12]);
            aus += zeilen.mid(anfang[4], ende[4] - anfang[4] + 1);
            aus += zeilen.mid(anfang[12]);
        } else {
            for (qsizetype i = 0; i < zeilen.size(); ++i) {
                if (zeilen[i].trimmed().startsWith("<antragsnr>"))
                    continue;
                if (zeilen[i].trimmed() == "<koordinatenangaben>" && i + 2 < zeilen.size() && zeilen[i + 2].contains("DE_DHHN")) {
                    while (i < zeilen.size() && zeilen[i].trimmed() != "</koordinatenangaben>")
                        ++i;
                    continue;
                }
                aus << zeilen[i];
            }
        }
        return aus.join(nl) + nl;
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
    // Every table of the working database, row by row with every column quoted, one text.
    std::string Inhalt()
    {
        QStringList zeilen;
        for (const QString& tabelle : Spalte(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            QStringList spalten = Spalte(QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                                             .arg(QString(tabelle).replace(QLatin1Char('\''), QStringLiteral("''"))));
            for (QString& sp : spalten)
                sp = QStringLiteral("quote(%1)").arg(Bezeichner(sp));
            zeilen << QStringLiteral("== ") + tabelle;
            zeilen << Spalte(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(spalten.join(QStringLiteral(" || '|' || ")),
                                                                                      Bezeichner(tabelle)));
        }
        return zeilen.join(QLatin1Char('\n')).toStdString();
    }

    Testordner dir;
    QString config, arbeit, daten;
    NasImportErgebnis ergebnis;
    int nummer = 0;
};
