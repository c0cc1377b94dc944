#pragma once
// Helpers of the DXF writer tests: the lines of a buffer or file, whole drawings written
// through the writers, and the two peers that read them back (ezdxf and GDAL's ogrinfo).
#include "common/atomar.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include "common/global.h"
#include "exchange/dxf/dxfschreiber.h"
#include "support/testordner.h"

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

// The lines of a file written with CR LF; an unterminated last line stays visible as such.
inline QStringList DateiZeilen(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<fehlt>")};
    QByteArray b = f.readAll();
    QStringList z;
    qsizetype anfang = 0;
    for (qsizetype i = b.indexOf("\r\n"); i >= 0; i = b.indexOf("\r\n", anfang)) {
        z << QString::fromLatin1(b.mid(anfang, i - anfang));
        anfang = i + 2;
    }
    if (anfang < b.size())
        z << QStringLiteral("<ohne CR LF>") + QString::fromLatin1(b.mid(anfang));
    return z;
}

// Header, tables and blocks as the export run writes them, each piece flushed at once.
inline void KopfSchreiben(DXFDatei& d, double x1 = 0.5, double y1 = 2.25, double x2 = 10, double y2 = -3.75)
{
    DXFListeSchreiben(d, DXFHeader(x1, y1, x2, y2));
    DXFListeSchreiben(d, DXFTablesBeginn());
    DXFListeSchreiben(d, DXFTabelleLTYPE());
    DXFListeSchreiben(d, DXFTabelleLAYER());
    DXFListeSchreiben(d, DXFTabelleSTYLE());
    DXFListeSchreiben(d, DXFTabelleVIEW());
    DXFListeSchreiben(d, DXFSectionEnde());
    DXFListeSchreiben(d, DXFSectionBeginn());
    DXFListeSchreiben(d, DXFBlocks());
    DXFListeSchreiben(d, DXFSectionEnde());
}

// A whole drawing: head, one ENTITIES section filled by `objekte`, end of file.
inline bool ZeichnungSchreiben(const QString& pfad, const std::function<void(DXFDatei&)>& objekte,
                               QString* fehler = nullptr)
{
    DXFDatei d;
    if (!d.Öffnen(pfad, fehler))
        return false;
    KopfSchreiben(d);
    DXFListeSchreiben(d, DXFSectionBeginn());
    DXFListeSchreiben(d, DXFEntitiesBeginn());
    objekte(d);
    DXFListeSchreiben(d, DXFSectionEnde());
    DXFListeSchreiben(d, DXFEof());
    return d.Abschließen(fehler);
}

struct PeerErgebnis
{
    int exitCode = -1;
    QString aus;
};

inline PeerErgebnis Starten(const QString& programm, const QStringList& argumente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(programm, argumente);
    PeerErgebnis e;
    if (!p.waitForFinished(120000)) {
        e.aus = QStringLiteral("<") + programm + QStringLiteral(" endet nicht oder startet nicht>");
        return e;
    }
    e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.aus = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return e;
}

// ezdxf (Debian's module under the system python): the number of audit errors, one line
// "TYPE count" per entity type of the model space, and the texts, one per line "TEXT:...".
inline PeerErgebnis EzdxfLesen(const QString& pfad)
{
    static const char* skript = R"(
import sys, collections, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT_ERRORS", len(auditor.errors))
z = collections.Counter(e.dxftype() for e in doc.modelspace())
for k in sorted(z): print(k, z[k])
for e in doc.modelspace():
    if e.dxftype() == "TEXT": print("TEXT:" + e.dxf.text)
    if e.dxftype() == "ARC": print("ARC: %r %r %r %r %r" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle))
    if e.dxftype() == "INSERT": print("INSERT: %s %r" % (e.dxf.name, e.dxf.xscale))
    if e.dxftype() == "POLYLINE": print("POLYLINE: %d %s" % (len(e.vertices), e.is_closed))
print("LAYERS", len(doc.layers), "LTYPES", len(doc.linetypes), "STYLES", len(doc.styles), "BLOCKS", ",".join(sorted(b.name for b in doc.blocks if not b.name.startswith("*"))))
)";
    return Starten(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(skript), pfad});
}

// ogrinfo with the options under which GDAL reads these drawings: the file is copied into a
// folder of its own first, where GDAL may leave what it likes.
inline PeerErgebnis OgrLesen(const QString& pfad)
{
    return Starten(QStringLiteral("ogrinfo"),
                   {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("--config"),
                    QStringLiteral("DXF_ENCODING"), QStringLiteral("CP1252"), QStringLiteral("--config"),
                    QStringLiteral("DXF_INLINE_BLOCKS"), QStringLiteral("FALSE"), pfad});
}

using Zählung = std::map<QString, int>;

// Entity types of ezdxf's "TYPE count" lines.
inline Zählung EzdxfTypen(const QString& aus)
{
    Zählung z;
    static const QRegularExpression zeile(QStringLiteral(R"(^([A-Z]+) (\d+)$)"));
    for (const QString& l : aus.split('\n'))
        if (auto m = zeile.match(l); m.hasMatch() && m.captured(1) != QLatin1String("AUDIT_ERRORS"))
            z[m.captured(1)] = m.captured(2).toInt();
    return z;
}

// GDAL gives no entity type: it is told by what a feature of the layer "entities" carries.
// A block reference has a block name, a text its text; a point without either is a POINT;
// of the line strings a closed one is the polyline, two points a LINE, the rest an ARC.
inline Zählung OgrTypen(const QString& aus, QStringList* texte)
{
    Zählung z;
    const QStringList teile = aus.split(QStringLiteral("OGRFeature("));
    for (const QString& f : teile) {
        if (!f.startsWith(QLatin1String("entities)")))
            continue;
        static const QRegularExpression text(QStringLiteral(R"(\n  Text \(String\) = ([^\n]*))"));
        static const QRegularExpression linie(QStringLiteral(R"(\n  LINESTRING \(([^)]*)\))"));
        if (f.contains(QLatin1String("BlockName (String)"))) {
            ++z[QStringLiteral("INSERT")];
        } else if (auto m = text.match(f); m.hasMatch()) {
            ++z[QStringLiteral("TEXT")];
            *texte << m.captured(1);
        } else if (f.contains(QLatin1String("\n  POINT ("))) {
            ++z[QStringLiteral("POINT")];
        } else if (auto l = linie.match(f); l.hasMatch()) {
            const QStringList punkte = l.captured(1).split(',');
            if (punkte.size() > 3 && punkte.first() == punkte.last())
                ++z[QStringLiteral("POLYLINE")];
            else
                ++z[punkte.size() == 2 ? QStringLiteral("LINE") : QStringLiteral("ARC")];
        } else {
            ++z[QStringLiteral("?")];
        }
    }
    return z;
}


// A test with a working folder of its own ("arbeit/" in a temporary folder) and an
// unattended run, both restored afterwards.
class DxfArbeitsordner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ordner = dir.path();
        alt = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = ordner + QStringLiteral("/arbeit/");
        QDir().mkpath(tempArbeitsverzeichnis);
        altStill = BatchStill;
        BatchStill = true;
    }
    void TearDown() override
    {
        tempArbeitsverzeichnis = alt;
        BatchStill = altStill;
        LaufAusgaben().Verwerfen();   // what an export of an unattended run held back, no run's end placed
    }
    Testordner dir;
    QString ordner, alt;
    bool altStill = false;
};
