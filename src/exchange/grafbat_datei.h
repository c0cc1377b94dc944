#pragma once
// One GRAFBAT file being written: Windows-1252, every line one finished text followed by
// CR LF. The lines go to a temporary file beside the target, which replaces the target's name
// (a link there is replaced, never followed) only when `Abschließen` succeeds; a failed run
// leaves an existing target as it was.
#include <QString>
#include <QStringList>
#include <memory>

class AtomarDatei;

class GrafbatDatei
{
public:
    GrafbatDatei();
    ~GrafbatDatei();   // without Abschließen the temporary file is dropped
    GrafbatDatei(const GrafbatDatei&) = delete;
    GrafbatDatei& operator=(const GrafbatDatei&) = delete;

    // False with the reason in Fehler() when the temporary file cannot be made.
    bool Öffnen(const QString& pfad);
    // One line (CR LF is added). False once a write has failed.
    bool Zeile(const QString& zeile);
    bool Zeilen(const QStringList& zeilen);
    // Lines already in Windows-1252, each with its CR LF; `anzahl` of them.
    bool Roh(const QByteArray& zeilen, qint64 anzahl);
    bool Roh(const char* zeilen, qsizetype länge, qint64 anzahl);
    // One line already in Windows-1252 (CR LF is added).
    bool ZeileRoh(const char* daten, qsizetype länge);
    // Writes what is left and renames the file over the target.
    bool Abschließen();
    // The first step alone, for a file that is to appear only together with others or only
    // once a run has succeeded: everything reaches the disk, the target still stays as it
    // was. Abgeben then hands the finished file over (to be placed or dropped); without it,
    // Verwerfen and the destructor drop it.
    bool Fertigstellen();
    std::unique_ptr<AtomarDatei> Abgeben();
    void Verwerfen();
    bool IstOffen() const;
    // The system's reason of the last failure.
    QString Fehler() const { return fehler; }
    // The failure as the export reports it, with the number of the Basic runtime it goes by:
    // 75 a file that cannot be made (path, rights; Fehler() alone), 61 a disk without room
    // and 57 any other failed write (both "<file> kann nicht geschrieben werden: <reason>").
    int FehlerNummer() const { return nummer ? nummer : 75; }
    QString Fehlerbeschreibung() const;
    qint64 AnzahlZeilen() const { return zeilen; }

private:
    bool Leeren();
    void Schreibfehler();
    std::unique_ptr<AtomarDatei> datei;
    QString ziel;
    QByteArray puffer;
    QString fehler;
    int nummer = 0;
    qint64 zeilen = 0;
    bool fertig = false;
};
