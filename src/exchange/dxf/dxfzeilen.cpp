#include "exchange/dxf/dxfzeilen.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include "common/codepage.h"
#include "common/zahl.h"

namespace {

// Lines gather in memory and go to the file in blocks of this size.
constexpr qsizetype BlockGröße = 1 << 20;

void Kommentar(DXFPuffer& p)
{
    p << QStringLiteral("999") << DXFTrennKommentar;
}

}  // namespace

DXFPuffer& sDXF()
{
    static DXFPuffer puffer;
    return puffer;
}

QString DXFGanzText(long long wert)
{
    return QString::number(wert);
}

QString DXFRealText(double wert)
{
    if (!std::isfinite(wert))
        throw DXFFehler(QStringLiteral("Fehler: [ungültige Zahl im DXF-Wert: %1]").arg(ZahlText(wert)));
    return ZahlText(wert);
}

QString DXFWertText(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20) {
            QString s = text;
            for (QChar& z : s)
                if (z.unicode() < 0x20)
                    z = QLatin1Char(' ');
            return s;
        }
    }
    return text;
}

QString DXFLayerWert(const QString& layer)
{
    return layer.isEmpty() ? QStringLiteral("0") : DXFWertText(layer);
}

// ---- DXFDatei ------------------------------------------------------------------------------

DXFDatei::DXFDatei(bool mitEof) : mitEof(mitEof) {}

DXFDatei::~DXFDatei()
{
    Verwerfen();
}

bool DXFDatei::Öffnen(const QString& zielPfad, QString* fehler)
{
    Verwerfen();
    ziel = zielPfad;
    fehlerhaft = false;
    letzteZeile.clear();
    block.clear();
    if (QFileInfo(zielPfad).isDir()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 ist ein Ordner]").arg(QDir::toNativeSeparators(zielPfad));
        return false;
    }
    auto f = std::make_unique<QSaveFile>(zielPfad);
    // Never write into the target directly: without a temporary file beside it the old
    // drawing could not survive a failure.
    f->setDirectWriteFallback(false);
    if (!f->open(QIODevice::WriteOnly)) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                          .arg(QDir::toNativeSeparators(zielPfad), f->errorString());
        return false;
    }
    datei = std::move(f);
    block.reserve(BlockGröße + 4096);
    return true;
}

void DXFDatei::Leeren()
{
    if (block.isEmpty())
        return;
    const qint64 n = datei->write(block);
    const bool vollständig = n == block.size();
    block.resize(0);  // keeps the capacity for the next block
    if (!vollständig) {
        fehlerhaft = true;
        throw DXFFehler(QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                            .arg(QDir::toNativeSeparators(ziel), datei->errorString()));
    }
}

void DXFDatei::Zeile(const QString& text)
{
    if (!datei || fehlerhaft)
        throw DXFFehler(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    NachAnsiAnhängen(text, block);
    block.append("\r\n", 2);
    letzteZeile = text;
    if (block.size() >= BlockGröße)
        Leeren();
}

bool DXFDatei::Abschließen(QString* fehler)
{
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text;
        Verwerfen();
        return false;
    };
    if (!datei)
        return scheitern(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    if (fehlerhaft)
        return scheitern(QStringLiteral("Fehler: [%1 wurde nicht vollständig geschrieben]")
                             .arg(QDir::toNativeSeparators(ziel)));
    if (mitEof && letzteZeile != QLatin1String("EOF"))
        return scheitern(QStringLiteral("Fehler: [die Zeichnung %1 endet nicht mit EOF]")
                             .arg(QDir::toNativeSeparators(ziel)));
    try {
        Leeren();
    } catch (const DXFFehler& e) {
        return scheitern(e.meldung);
    }
    // commit() flushes, closes with a check and renames; on any failure it removes the
    // temporary file and leaves the target alone.
    if (!datei->commit()) {
        const QString grund = datei->errorString();
        datei.reset();
        return scheitern(QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                             .arg(QDir::toNativeSeparators(ziel), grund));
    }
    datei.reset();
    block.clear();
    return true;
}

void DXFDatei::Verwerfen()
{
    if (datei) {
        datei->cancelWriting();
        datei.reset();  // QSaveFile removes its temporary file when not committed
    }
    block.clear();
}

void DXFListeSchreiben(DXFDatei& datei, const DXFPuffer& puffer)
{
    const qsizetype n = puffer.size();
    for (qsizetype i = 0; i < n; ++i)
        datei.Zeile(puffer.at(i));
}

// ---- Frame ---------------------------------------------------------------------------------

DXFPuffer& DXFTablesBeginn()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("SECTION") << QStringLiteral("  2") << QStringLiteral("TABLES");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFSectionBeginn()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("SECTION");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFEntitiesBeginn()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  2") << QStringLiteral("ENTITIES");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFSectionEnde()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("ENDSEC");
    Kommentar(p);
    return p;
}

DXFPuffer& DXFEof()
{
    DXFPuffer& p = sDXF();
    p.clear();
    p << QStringLiteral("  0") << QStringLiteral("EOF");
    return p;
}
