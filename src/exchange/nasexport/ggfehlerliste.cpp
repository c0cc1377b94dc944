/*
 * Picks the EPSG error block out of the head of a GRAFBAT file and turns it into a list of its
 * own. GGFehlerlisteSchreiben scans line by line in two states, before and inside the block. It
 * then writes what it gathered or, with no error line found, clears away an earlier list, which
 * EigeneListe must first recognise by its first line.
 */
#include "ggfehlerliste.h"

#include "common/atomar.h"
#include "common/textdatei.h"

#include <QFile>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kKopf = QByteArrayLiteral(
    "* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den Support!");
const QByteArray kFehler = QByteArrayLiteral("* EPSG-Zuordnungsfehler: ");

QByteArray OhneZeilenende(QByteArray z)
{
    while (z.endsWith('\n') || z.endsWith('\r'))
        z.chop(1);
    return z;
}

// A record line ("PK1: ...", "LI7: ..."): the block, which follows the header lines, is past.
bool IstSatz(const QByteArray& z)
{
    // "PK1:" passes with two letters, one digit and the colon; "PK:" fails for want of a digit,
    // and a "* " comment line for want of a letter.
    qsizetype i = 0;
    while (i < z.size() && z[i] >= 'A' && z[i] <= 'Z')
        ++i;
    const qsizetype buchstaben = i;
    while (i < z.size() && z[i] >= '0' && z[i] <= '9')
        ++i;
    return buchstaben > 0 && i > buchstaben && i < z.size() && z[i] == ':';
}

// Judged and read through one descriptor: a link or another's file planted at the name
// (the drawing's folder may be shared) is no list of ours.
bool EigeneListe(const QString& liste)
{
    QString grund;
    const int fd = EigeneDateiÖffnen(liste, O_RDONLY, &grund);
    if (fd < 0)
        return false;
    QFile f;
    // The limit leaves one byte beyond header and CR LF, so a longer first line is cut short yet
    // still compares unequal.
    const bool kopf = f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                      OhneZeilenende(f.readLine(kKopf.size() + 3)) == kKopf;
    // QFile owns the descriptor only after a successful open; otherwise it has to be closed here.
    if (!f.isOpen())
        ::close(fd);
    return kopf;
}

}  // namespace

QString GGFehlerlisteDatei(const QString& zeichnung)
{
    return zeichnung + QStringLiteral(".out");
}

GGFehlerliste GGFehlerlisteSchreiben(const QString& grafbat, const QString& liste, ZurückgehalteneAusgaben* zurückhalten)
{
    GGFehlerliste e;
    QFile quelle(grafbat);
    if (!quelle.open(QIODevice::ReadOnly)) {
        e.ok = false;
        e.fehler = quelle.errorString();
        return e;
    }
    QByteArray block;
    bool imBlock = false;
    while (!quelle.atEnd()) {
        const QByteArray z = OhneZeilenende(quelle.readLine());
        if (!imBlock) {
            if (z == kKopf) {
                imBlock = true;
                block = z + "\r\n";
            } else if (IstSatz(z)) {
                break;
            }
        } else if (z.startsWith(kFehler)) {
            block += z + "\r\n";
            ++e.anzahl;
        } else {
            break;
        }
    }
    // A header without error lines also counts as empty, so the gathered block is dropped.
    if (e.anzahl == 0) {
        if (zurückhalten)
            zurückhalten->EntfernenHalten(liste, EigeneListe);
        else if (EigeneListe(liste))
            QFile::remove(liste);
        return e;
    }
    block += "* GG-Export Error: " + QByteArray::number(e.anzahl) + " EPSG-Fehler\r\n";
    auto f = std::make_unique<AtomarDatei>(liste);
    // The order matters: only a fully written and finished file may replace the list, and when
    // held back it is not placed here but handed over below.
    if (!f->open(QIODevice::WriteOnly) || f->write(block) != block.size() || !f->Fertigstellen() ||
        (!zurückhalten && !f->Einsetzen())) {
        e.ok = false;
        e.fehler = f->errorString();
        return e;
    }
    if (zurückhalten)
        zurückhalten->Halten(std::move(f));
    return e;
}
