/*
 * Lines are collected in a byte buffer, written to an AtomarDatei in pieces of about 1 MiB and put
 * in the target's place in a separate last step. Öffnen starts a run, the line methods fill the
 * buffer, and either Abschließen or Fertigstellen followed by Abgeben ends it. A non-empty
 * `fehler` or a set `fertig` turns further lines away, so a failure met in the middle still shows
 * at the end.
 */
#include "exchange/grafbat_datei.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/codepage.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

GrafbatDatei::GrafbatDatei() = default;
GrafbatDatei::~GrafbatDatei() { Verwerfen(); }

bool GrafbatDatei::Öffnen(const QString& pfad)
{
    Verwerfen();
    fehler.clear();
    nummer = 0;
    zeilen = 0;
    ziel = pfad;
    datei = std::make_unique<AtomarDatei>(pfad);
    if (!datei->open(QIODevice::WriteOnly)) {
        fehler = datei->errorString();
        nummer = 75;
        datei.reset();
        return false;
    }
    return true;
}

QString GrafbatDatei::Fehlerbeschreibung() const
{
    // 75 means that Öffnen failed and its reason stands alone; 0 means no failure so far, with an
    // empty text.
    if (nummer == 75 || nummer == 0)
        return fehler;
    return PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden: ") + fehler;
}

void GrafbatDatei::Schreibfehler()
{
    // Needs `datei` still in place, so callers record the reason before they cancel or reset it.
    fehler = datei->errorString();
    // A full disk shows as the device's resource error, or, met by the sync, only in its text.
    const bool voll = datei->error() == QFileDevice::ResourceError ||
                      fehler == QString::fromLocal8Bit(std::strerror(ENOSPC)) ||
                      fehler == QString::fromLocal8Bit(std::strerror(EDQUOT));
    nummer = voll ? 61 : 57;
}

bool GrafbatDatei::IstOffen() const { return datei != nullptr; }

bool GrafbatDatei::Leeren()
{
    if (!datei)
        return false;
    // The device's own buffer is flushed as well: a failure there would otherwise only
    // show as a short file that commit() still renames over the target.
    if ((!puffer.isEmpty() && datei->write(puffer) != puffer.size()) || !datei->Leeren()) {
        Schreibfehler();
        puffer.clear();
        datei->cancelWriting();
        return false;
    }
    puffer.clear();
    return true;
}

bool GrafbatDatei::Zeile(const QString& zeile)
{
    if (!datei || fertig || !fehler.isEmpty())
        return false;
    NachAnsiAnhängen(zeile, puffer);
    puffer.append("\r\n", 2);
    // Counts lines taken into the buffer, not lines that have reached the disk.
    ++zeilen;
    // Checked after the append, so the buffer can pass 1,048,576 bytes by part of the last line.
    if (puffer.size() >= (1 << 20))
        return Leeren();
    return true;
}

bool GrafbatDatei::Roh(const QByteArray& bytes, qint64 anzahl) { return Roh(bytes.constData(), bytes.size(), anzahl); }

bool GrafbatDatei::Roh(const char* bytes, qsizetype länge, qint64 anzahl)
{
    if (!datei || fertig || !fehler.isEmpty())
        return false;
    puffer.append(bytes, länge);
    zeilen += anzahl;
    if (puffer.size() >= (1 << 20))
        return Leeren();
    return true;
}

bool GrafbatDatei::ZeileRoh(const char* daten, qsizetype länge)
{
    if (!datei || fertig || !fehler.isEmpty())
        return false;
    puffer.append(daten, länge);
    puffer.append("\r\n", 2);
    ++zeilen;
    if (puffer.size() >= (1 << 20))
        return Leeren();
    return true;
}

bool GrafbatDatei::Zeilen(const QStringList& liste)
{
    for (const QString& z : liste)
        if (!Zeile(z))
            return false;
    return true;
}

bool GrafbatDatei::Fertigstellen()
{
    if (!datei)
        return false;
    // Lets Abschließen follow an explicit Fertigstellen without writing anything twice.
    if (fertig)
        return true;
    // After an earlier write error the flush is skipped and the first reason kept.
    if (fehler.isEmpty() && Leeren()) {
        if (datei->Fertigstellen()) {
            fertig = true;
            return true;
        }
        Schreibfehler();
    }
    datei.reset();
    return false;
}

std::unique_ptr<AtomarDatei> GrafbatDatei::Abgeben()
{
    if (!datei || !fertig)
        return nullptr;
    // With `fertig` down and `datei` moved out, the object counts as closed and can take another
    // Öffnen.
    fertig = false;
    return std::move(datei);
}

bool GrafbatDatei::Abschließen()
{
    if (!Fertigstellen())
        return false;
    const bool ok = datei->Einsetzen();
    if (!ok)
        Schreibfehler();
    datei.reset();
    fertig = false;
    return ok;
}

// `fehler`, `nummer` and `zeilen` stay as they are, so a caller can still report them after
// dropping the file.
void GrafbatDatei::Verwerfen()
{
    if (datei) {
        datei->cancelWriting();
        datei.reset();
    }
    fertig = false;
    puffer.clear();
}
