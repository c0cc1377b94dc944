#pragma once
// A Word document made from a .docx template: placeholders replaced on the joined text
// of each paragraph (a placeholder split over several runs is found too), a picture put
// in place of the first occurrence of a text, the page set up, and the result written as
// a new .docx. The template itself is never changed.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <map>
#include <memory>

struct Seiteneinrichtung
{
    int ausrichtung = 0;   // 0 portrait, 1 landscape
    double oben = 0, unten = 0, links = 0, rechts = 0, bundsteg = 0, kopf = 0, fuß = 0;   // cm
    double breite = 21, höhe = 29.7;                                                     // cm
};

// How far a template may inflate: the parts that are edited are unpacked into memory, so
// their declared sizes are held to the same limits as a restored settings backup.
struct DocxGrenzen
{
    qint64 eintrag = qint64(64) << 20;      // bytes of one unpacked part
    qint64 gesamt = qint64(256) << 20;      // bytes of all unpacked parts together
    qint64 verhältnisAb = qint64(1) << 20;  // parts from this size on must not be packed
    double verhältnis = 200;                // tighter than this (unpacked : packed)
};

class DocxDokument
{
public:
    DocxDokument();
    ~DocxDokument();
    // Reads the template: the parts that are edited are unpacked (within `grenzen`), the
    // others are later copied into the result as they are packed. False with a reason in
    // *fehler (a template beyond the limits among them).
    bool Laden(const QString& vorlage, QString* fehler, const DocxGrenzen& grenzen = {});
    // Replaces every occurrence, letter case ignored, in the body, the headers and the
    // footers; the replacement takes the formatting of the run the match begins in.
    // Answers the number of replacements.
    int Ersetzen(const QString& platzhalter, const QString& wert);
    // Puts the picture, `breitePt` × `höhePt` points with a frame of `rahmenPt` points,
    // in place of the first occurrence of `text` in the body (letter case ignored, also
    // inside a word). Without an occurrence the picture goes to the end of the body.
    // False when the picture cannot be encoded.
    bool BildEinfügen(const QString& text, const QImage& bild, double breitePt, double höhePt, double rahmenPt);
    void SeiteEinrichten(const Seiteneinrichtung& s);
    // Writes the document, built in the working folder, in place of `datei` when complete
    // (the template must stay readable until then).
    bool Speichern(const QString& datei, QString* fehler) const;
    // The joined text of the body's paragraphs, one line each (for tests and checks).
    QString Text() const;

private:
    struct Teile;
    std::unique_ptr<Teile> t;
};
