#pragma once
// Set-up of the compilation tests: a program folder with the shipped mapping script and
// court table, a NAS import into the working directory, and the compilation run on it.
#include "support/testhilfe.h"
#include "nastest.h"

#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"

#include <QFileInfo>
#include <map>

// Texts for the expectations, so that a failure shows readable lines.
inline std::string T(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }
inline std::string T(const QString& s) { return s.toStdString(); }

class Zusammenstellung : public ::testing::Test
{
public:
    void SetUp() override
    {
        programm = nas.dir.path() + QStringLiteral("/programm");
        QDir().mkpath(programm + QStringLiteral("/config"));
        ConfigTabellenKopieren(programm + QStringLiteral("/config"), {"ALKIS_Zuordnung.dat", "ALKIS_Amtsgerichte.dat"});
        altProgramm = ProgrammOrdner;
        ProgrammOrdner = programm;
        altImport = ImportDatei;
        altArbeit = tempArbeitsverzeichnis;
        ZusammenstellungFenster() = ALKISZusammenstellungFenster();
        ALKISZusammenstellungAuto = true;
        EPSGAuswahl.clear();
        Antragsnummer.clear();
        dienst = new AufzeichnenderMeldungsDienst;
        altDienst = MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst>(dienst));
    }
    void TearDown() override
    {
        ALKISDatenbank.Schließen();
        ProgrammOrdner = altProgramm;
        // The imported file and its working folder go with this test's folder.
        ImportDatei = altImport;
        tempArbeitsverzeichnis = altArbeit;
        MeldungsDienstSetzen(std::move(altDienst));
    }
    // Imports a NAS file (copied into the data folder) and points the compilation at it.
    void Importieren(const QString& datei)
    {
        const QString kopie = nas.Kopie(datei);
        ASSERT_TRUE(nas.Import(kopie)) << nas.ergebnis.fehler.toStdString();
        ImportDatei = kopie;
        tempArbeitsverzeichnis = nas.arbeit;
        ALKISDatenbankDatei = QFileInfo(nas.ergebnis.datenbankPfad).fileName();
    }
    void Kompilieren() { ALKISZusammenstellung(); }
    // The run's mapping script replaced by these lines.
    void SkriptErsetzen(const QByteArray& inhalt)
    {
        const QString skript = programm + QStringLiteral("/config/ALKIS_Zuordnung.dat");
        QFile::remove(skript);
        QFile d(skript);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        ASSERT_EQ(d.write(inhalt), inhalt.size());
    }
    // Another run of the compilation, from a fresh window state.
    void NeuKompilieren()
    {
        ZusammenstellungFenster() = ALKISZusammenstellungFenster();
        ALKISZusammenstellungAuto = true;
        Kompilieren();
    }
    // Every row of table Alkis in rowid order, each column quoted.
    QStringList AlkisZeilen()
    {
        QStringList spalten = Spalte(QStringLiteral("SELECT name FROM pragma_table_info('Alkis')"));
        for (QString& s : spalten)
            s = QStringLiteral("quote(\"%1\")").arg(s);
        return Spalte(QStringLiteral("SELECT %1 FROM \"Alkis\" ORDER BY rowid").arg(spalten.join(QStringLiteral(" || '|' || "))));
    }
    QString Wert(const QString& sql, const std::vector<::Wert>& werte = {}) { return nas.Wert(sql, werte); }
    QStringList Spalte(const QString& sql) { return nas.Spalte(sql); }
    QString Protokolltext() { return DateiLesen(ImportDatei + QStringLiteral(".prn")); }
    // The log box's lines without their time (newest first).
    QStringList LogZeilen()
    {
        QStringList l;
        for (const QString& z : ZusammenstellungFenster().txtALKISErr().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            l << z.mid(8);
        return l;
    }
    QStringList ProtokollZeilen()
    {
        QStringList l;
        for (const QString& z : Protokolltext().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            l << (z.size() > 8 && z[8] == QLatin1Char(' ') ? z.mid(19) : z.mid(8));
        return l;
    }

    NasImportUmgebung nas;
    QString programm, altProgramm, altImport, altArbeit;
    AufzeichnenderMeldungsDienst* dienst = nullptr;
    std::unique_ptr<MeldungsDienst> altDienst;
};
