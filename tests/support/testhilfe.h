#pragma once
// Small helpers shared by the test suites: UTF-8 literals as QString, the recording message
// service that the test entry installs, and the bytes of fixture files.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <gtest/gtest.h>
#include "common/meldung.h"
#include "support/pfade.h"

inline QString U(const char* s) { return QString::fromUtf8(s); }

// The number of this test process, as the names of its work files carry it.
inline QString EigenerProzess() { return QString::number(QCoreApplication::applicationPid()); }

// The message service of the test run; it records every message and answers from its queues.
inline AufzeichnenderMeldungsDienst& Dienst()
{
    return dynamic_cast<AufzeichnenderMeldungsDienst&>(Meldungen());
}

// The message boxes recorded so far, each as "title: text".
inline QStringList MeldungsBoxen()
{
    QStringList t;
    for (const auto& e : Dienst().einträge)
        if (e.art == QLatin1String("Meldung"))
            t << e.titel + QStringLiteral(": ") + e.text;
    return t;
}

// The bytes of a file; "<fehlt>" when it cannot be read, so that a failed comparison says why.
// Copies the program's own config tables `namen` into the config folder of a test.
inline void ConfigTabellenKopieren(const QString& config, std::initializer_list<const char*> namen)
{
    for (const char* n : namen)
        QFile::copy(Quellordner("/config/") + QLatin1String(n), config + QLatin1Char('/') + QLatin1String(n));
}

inline QByteArray Bytes(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Writes a fixture file, replacing what is there.
inline void Anlegen(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    ASSERT_EQ(f.write(inhalt), inhalt.size()) << pfad.toStdString();
}
