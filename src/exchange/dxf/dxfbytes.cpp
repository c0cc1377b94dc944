/*
 * Turns names into the file's bytes, passes collected records on to their target and keeps spilled
 * ones in a temporary file. DXFBytes does not flush on destruction, so Leeren must follow the last
 * record.
 */
#include "exchange/dxf/dxfbytes.h"
#include "common/zitat.h"

#include "common/codepage.h"
#include "common/global.h"

#include <QDir>
#include <QTemporaryFile>

void DXFName::Setzen(const QString& text, bool layer)
{
    bytes.clear();
    if (layer && text.isEmpty()) {
        bytes = "0";
        return;
    }
    // The loop below compares unsigned: with a signed char, "ü" (0xFC) would be negative and
    // become a blank.
    NachAnsiAnhängen(text, bytes);
    // Windows-1252 keeps the C0 codes where they are: a byte below 0x20 is one of them.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
}

void DXFBytes::Leeren()
{
    if (puffer.empty())
        return;
    // If the target throws, the buffer keeps its bytes.
    ziel(puffer.data(), qsizetype(puffer.size()));
    puffer.clear();
}

DXFSpill::DXFSpill()
{
    QString ordner = tempArbeitsverzeichnis.isEmpty() ? QDir::tempPath() : tempArbeitsverzeichnis;
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    datei = std::make_unique<QTemporaryFile>(ordner + QStringLiteral("tmp_dao_dxf_export_spill_XXXXXX"));
    if (!datei->open())
        throw DXFFehler(QStringLiteral("Fehler: [Zwischendatei in %1 kann nicht angelegt werden: %2]")
                            .arg(PfadText(ordner), datei->errorString()));
}

// Defined here because the header only forward-declares QTemporaryFile.
DXFSpill::~DXFSpill() = default;  // the temporary file removes itself

void DXFSpill::Schreiben(const char* bytes, qsizetype länge)
{
    // Flushed each time so that a reader going through Handle() finds the bytes.
    if (datei->write(bytes, länge) != länge || !datei->flush())
        throw DXFFehler(QStringLiteral("Fehler: [Zwischendatei %1 kann nicht geschrieben werden: %2]")
                            .arg(PfadText(datei->fileName()), datei->errorString()));
}

int DXFSpill::Handle() const { return datei->handle(); }
