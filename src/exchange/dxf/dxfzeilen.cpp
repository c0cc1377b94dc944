#include "exchange/dxf/dxfzeilen.h"
#include "common/zitat.h"

#include <charconv>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/zahl.h"
#include "common/zahlbytes.h"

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

namespace {

// The shortest decimal text that reads back as the value, in fixed notation. When it has at
// most 15 significant digits it is the 15-digit text with its trailing zeros dropped, so
// the common case (coordinates, angles) needs no printf; otherwise 0.
int KurzerRealText(double wert, char* ziel)
{
    const double betrag = std::fabs(wert);
    if (betrag < 1e-4 || betrag >= 1e15)
        return 0;
    const auto r = std::to_chars(ziel, ziel + DXFRealGröße, wert, std::chars_format::fixed);
    if (r.ec != std::errc())
        return 0;
    int ziffern = 0;
    bool begonnen = false;
    for (const char* p = ziel; p < r.ptr; ++p) {
        if (*p < '0' || *p > '9')
            continue;
        if (*p != '0')
            begonnen = true;
        if (begonnen)
            ++ziffern;
    }
    // Trailing zeros of a whole number count as digits here; such values are rare enough
    // to leave to the general form.
    if (ziffern > 15)
        return 0;
    return int(r.ptr - ziel);
}

}  // namespace

int DXFRealBytes(double wert, char* ziel)
{
    if (!std::isfinite(wert))
        throw DXFFehler(QStringLiteral("Fehler: [ungültige Zahl im DXF-Wert: %1]").arg(ZahlText(wert)));
    if (wert == 0) {
        *ziel = '0';
        return 1;
    }
    const int kurz = KurzerRealText(wert, ziel);
    return kurz > 0 ? kurz : ZahlTextBytes(wert, ziel);
}

QString DXFRealText(double wert)
{
    char text[DXFRealGröße];
    const int n = DXFRealBytes(wert, text);
    return QString::fromLatin1(text, n);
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

namespace {

QString Nativ(const QString& pfad) { return PfadText(pfad); }

}  // namespace

DXFDatei::DXFDatei(bool mitEof) : mitEof(mitEof) {}

DXFDatei::~DXFDatei()
{
    Verwerfen();
}

bool DXFDatei::Öffnen(const QString& zielPfad, QString* fehler)
{
    Verwerfen();
    fehlerhaft = false;
    fertig = false;
    letzteZeile.clear();
    // A link at the name is replaced, never followed: in a shared folder it may lead anywhere.
    ziel = zielPfad;
    const QFileInfo echt(ziel);
    if (echt.isDir() && !echt.isSymLink()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 ist ein Ordner]").arg(Nativ(zielPfad));
        return false;
    }
    // The finished file gets the rights of the one it replaces, a new one those of any new
    // file of the user (the temporary file is readable by its owner alone until then).
    auto f = std::make_unique<AtomarDatei>(ziel);
    if (!echt.absoluteDir().exists() || !f->open(QIODevice::WriteOnly)) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                          .arg(Nativ(zielPfad), f->errorString());
        return false;
    }
    datei = std::move(f);
    block.clear();
    return true;
}

void DXFDatei::Leeren()
{
    if (block.isEmpty())
        return;
    const qint64 n = datei->write(block);
    const bool vollständig = n == block.size();
    block.resize(0);  // keeps the capacity for the next block
    if (!vollständig || !datei->Leeren()) {
        fehlerhaft = true;
        throw DXFFehler(QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                            .arg(Nativ(ziel), datei->errorString()));
    }
}

void DXFDatei::Zeile(const QString& text)
{
    if (!datei || fehlerhaft || fertig)
        throw DXFFehler(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    NachAnsiAnhängen(text, block);
    block.append("\r\n", 2);
    letzteZeile = text;
    Gewachsen();
}

void DXFDatei::Anhängen(const char* bytes, qsizetype länge)
{
    if (!datei || fehlerhaft || fertig)
        throw DXFFehler(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    if (länge <= 0)
        return;
    block.append(bytes, länge);
    // The completion check looks at the last line written through Zeile: lines appended
    // here end a drawing only when the end mark follows them.
    letzteZeile.clear();
    Gewachsen();
}

void DXFDatei::Gewachsen()
{
    // The block starts small, so that a small drawing takes little room; once it holds a
    // sixteenth of a block it takes the whole block's room at once and keeps it, rather
    // than growing past it by doubling.
    if (block.size() >= BlockGröße)
        Leeren();
    else if (block.size() >= BlockGröße / 16 && block.capacity() < BlockGröße + 4096)
        block.reserve(BlockGröße + 4096);
}

void DXFDatei::DateiAnhängen(int quelle)
{
    if (!datei || fehlerhaft || fertig)
        throw DXFFehler(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    Leeren();
    auto scheitern = [&](int fehlernummer) {
        fehlerhaft = true;
        throw DXFFehler(QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                            .arg(Nativ(ziel), QString::fromLocal8Bit(std::strerror(fehlernummer))));
    };
    // The file's own position follows the copy (the kernel moves it), so the file object is
    // told afterwards where its end now is.
    loff_t von = 0;
    const int nach = datei->handle();
    bool kopiert = false;
    for (;;) {
        const ssize_t n = ::copy_file_range(quelle, &von, nach, nullptr, 1 << 30, 0);
        if (n > 0) {
            kopiert = true;
            continue;
        }
        if (n == 0)
            break;
        if (!kopiert && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // No copy inside the kernel between these two files: read and write.
            std::vector<char> puffer(size_t(1) << 20);
            for (;;) {
                const ssize_t r = ::pread(quelle, puffer.data(), puffer.size(), von);
                if (r < 0)
                    scheitern(errno);
                if (r == 0)
                    break;
                von += r;
                for (ssize_t w = 0; w < r;) {
                    const ssize_t k = ::write(nach, puffer.data() + w, size_t(r - w));
                    if (k < 0)
                        scheitern(errno);
                    w += k;
                }
            }
            break;
        }
        scheitern(errno);
    }
    const off_t ende = ::lseek(nach, 0, SEEK_END);
    if (ende < 0 || !datei->seek(ende))
        scheitern(errno ? errno : EIO);
    letzteZeile.clear();
}

bool DXFDatei::Fertigstellen(QString* fehler)
{
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text;
        Verwerfen();
        return false;
    };
    if (!datei)
        return scheitern(QStringLiteral("Fehler: [die DXF-Datei ist nicht zum Schreiben geöffnet]"));
    if (fertig)
        return true;
    if (fehlerhaft)
        return scheitern(QStringLiteral("Fehler: [%1 wurde nicht vollständig geschrieben]").arg(Nativ(ziel)));
    if (mitEof && letzteZeile != QLatin1String("EOF"))
        return scheitern(QStringLiteral("Fehler: [die Zeichnung %1 endet nicht mit EOF]").arg(Nativ(ziel)));
    try {
        Leeren();
    } catch (const DXFFehler& e) {
        return scheitern(e.meldung);
    }
    // Through to the disk and closed before the rename, so that the new name never stands for
    // a file whose blocks are still missing.
    if (!datei->Fertigstellen())
        return scheitern(QStringLiteral("Fehler: [%1 kann nicht geschrieben werden: %2]")
                             .arg(Nativ(ziel), datei->errorString()));
    fertig = true;
    return true;
}

bool DXFDatei::Umbenennen(QString* fehler)
{
    if (!datei || !fertig) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 ist nicht fertig geschrieben]").arg(Nativ(ziel));
        Verwerfen();
        return false;
    }
    // The rename replaces the target in one step: a reader sees the old file or the new one.
    if (!datei->Einsetzen()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [%1 kann nicht ersetzt werden: %2]").arg(Nativ(ziel), datei->errorString());
        Verwerfen();
        return false;
    }
    datei.reset();
    fertig = false;
    block.clear();
    return true;
}

bool DXFDatei::Abschließen(QString* fehler)
{
    return Fertigstellen(fehler) && Umbenennen(fehler);
}

void DXFDatei::Verwerfen()
{
    datei.reset();  // the temporary file removes itself
    fertig = false;
    block.clear();
}

bool DXFDateienAbschließen(std::initializer_list<DXFDatei*> dateien, QString* fehler, ZurückgehalteneAusgaben* zurückhalten)
{
    bool gut = true;
    for (DXFDatei* d : dateien)
        if (gut && !d->Fertigstellen(fehler))
            gut = false;
    if (gut && zurückhalten) {
        for (DXFDatei* d : dateien)
            zurückhalten->Halten(d->Abgeben());
        return true;
    }
    for (DXFDatei* d : dateien)
        if (gut && !d->Umbenennen(fehler))
            gut = false;
    if (!gut)
        for (DXFDatei* d : dateien)
            d->Verwerfen();
    return gut;
}

std::unique_ptr<AtomarDatei> DXFDatei::Abgeben()
{
    if (!fertig)
        return nullptr;
    fertig = false;
    block.clear();
    return std::move(datei);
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
