#pragma once
// The DXF writer's line buffer, its line forms and the frame of a drawing.
//
// Every writer of the DXF writer empties the one line buffer, appends the lines of exactly
// one piece of the drawing (a table, a block section, one entity record) and hands the
// buffer back; the export run passes it at once to DXFListeSchreiben, which appends its
// lines to the open drawing file. The writers keep no state of their own.
//
// Failures: the writers and the flush handle none; they throw DXFFehler, and the export run
// decides what follows (the drawing file is then discarded, an older one stays).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <stdexcept>

class AtomarDatei;
class ZurückgehalteneAusgaben;

// A failure of the DXF writer (a value that cannot be written, a file that refuses a line).
class DXFFehler : public std::runtime_error
{
public:
    explicit DXFFehler(const QString& text) : std::runtime_error(text.toStdString()), meldung(text) {}
    QString meldung;
};

// The line buffer: an ordered list of lines, each without its line end, never sorted.
using DXFPuffer = QStringList;

// The single buffer that every writer fills and hands back.
DXFPuffer& sDXF();

// ---- Line forms --------------------------------------------------------------------------

// Integer text: decimal digits, "-" before a negative number, no blanks.
QString DXFGanzText(long long wert);
// Real text: 15 significant digits, no trailing zeros, "." as separator, exponent form
// below 1E-4 and from 1E+15 on; -0 gives "0". A value that is not finite cannot stand in a
// drawing: DXFFehler.
QString DXFRealText(double wert);
// The same text as bytes into `ziel` (at least DXFRealGröße bytes, not terminated); its length.
constexpr int DXFRealGröße = 32;
int DXFRealBytes(double wert, char* ziel);
// A value line from outside text (a name, a text's content): CR, LF and the other C0 control
// characters become a blank, so that a value can never end its group and start another.
QString DXFWertText(const QString& text);
// The layer value of an entity record: as DXFWertText, and "0" for an empty name, since an
// entity always lies on a layer and "0" is the drawing's default layer.
QString DXFLayerWert(const QString& layer);

// ---- The drawing file --------------------------------------------------------------------

// An output file of the DXF export: lines in Windows-1252 (characters outside it become
// "?"), each ended by CR LF. The lines go to a temporary file beside the target; only a
// complete file replaces the target, so a failed run leaves an older file as it was. The
// target's name is replaced: a link there is never followed.
class DXFDatei
{
public:
    // `mitEof`: the file is complete only when its last line is "EOF" (the drawing); the
    // attribute list beside it has no such mark.
    explicit DXFDatei(bool mitEof = true);
    ~DXFDatei();  // a file not completed is discarded
    DXFDatei(const DXFDatei&) = delete;
    DXFDatei& operator=(const DXFDatei&) = delete;

    // Starts the temporary file for `ziel`. False with a message when that is not possible.
    bool Öffnen(const QString& ziel, QString* fehler = nullptr);
    bool IstOffen() const { return datei != nullptr; }
    QString Ziel() const { return ziel; }

    // Appends one line; DXFFehler when the file is not open or refuses the write.
    void Zeile(const QString& text);
    // Appends lines already in the file's form (Windows-1252, each ended by CR LF).
    void Anhängen(const char* bytes, qsizetype länge);
    // Appends the whole content of the open file `quelle` (lines in the file's form), read
    // from its start; DXFFehler when it cannot be read or written.
    void DateiAnhängen(int quelle);

    // Fertigstellen and Umbenennen in one.
    bool Abschließen(QString* fehler = nullptr);
    // First step: writes what is pending, checks that the drawing ends with "EOF", and
    // writes the temporary file through to the disk and closes it, each with a check.
    // False with a message otherwise; the file is then discarded.
    bool Fertigstellen(QString* fehler = nullptr);
    // Second step: renames the finished temporary file over the target in one step.
    bool Umbenennen(QString* fehler = nullptr);
    // Removes the temporary file; the target stays as it was.
    void Verwerfen();
    // The finished file for the caller to place (Einsetzen) or drop; empty when none is
    // finished. This object is then closed.
    std::unique_ptr<AtomarDatei> Abgeben();

private:
    void Leeren();
    // After every append: a full block goes out, a growing one takes its room.
    void Gewachsen();

    bool mitEof;
    QString ziel;
    std::unique_ptr<AtomarDatei> datei;
    QByteArray block;
    QString letzteZeile;
    bool fehlerhaft = false;
    bool fertig = false;
};

// Completes several files of one export together: every one is finished (written through
// and closed, each checked) before any is renamed, so a file that fails leaves every target
// as it was. False with the message of the first failure; every file not yet renamed is
// then discarded. With `zurückhalten` none is renamed yet: the finished files join those
// outputs in this order, to be placed with them or dropped.
bool DXFDateienAbschließen(std::initializer_list<DXFDatei*> dateien, QString* fehler = nullptr,
                           ZurückgehalteneAusgaben* zurückhalten = nullptr);

// The flush: every buffer line, in order, to the file, each followed by CR LF; the buffer
// stays as it is. An empty buffer writes nothing.
void DXFListeSchreiben(DXFDatei& datei, const DXFPuffer& puffer);

// ---- Frame ---------------------------------------------------------------------------------

DXFPuffer& DXFTablesBeginn();    // section start with the name TABLES
DXFPuffer& DXFSectionBeginn();   // section start without a name
DXFPuffer& DXFEntitiesBeginn();  // the name lines of an ENTITIES section
DXFPuffer& DXFSectionEnde();
DXFPuffer& DXFEof();

// The separator comment that closes most pieces and every entity record.
inline const QString DXFTrennKommentar = QStringLiteral("-------------------");
