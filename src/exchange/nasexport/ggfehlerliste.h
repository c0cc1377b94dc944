#pragma once
// The refused coordinates of a DXF run. The GRAFBAT file that the DXF conversion reads is an
// intermediate and goes after the conversion, so the block of refused coordinates at its head
// (the pairs in another reference system) is copied into a list beside the drawing, which
// the run's protocol names.
#include <QString>

class ZurückgehalteneAusgaben;

// The list beside a drawing: "plan.dxf" gives "plan.dxf.out" (GRAFBAT comment lines).
QString GGFehlerlisteDatei(const QString& zeichnung);

struct GGFehlerliste
{
    bool ok = true;
    int anzahl = 0;   // refused coordinates listed
    QString fehler;   // why the list could not be written
};

// Copies the block of refused coordinates from the head of `grafbat` into `liste`, followed
// by the line of their count, in the bytes of the GRAFBAT file (Windows-1252, CR LF) and
// through a temporary file that replaces `liste` when complete. Without refused coordinates
// nothing is written, and a list that an earlier run left at `liste` (a regular file that
// begins as such a list; nothing else) is removed, so that a drawing never stands beside
// the list of another run. With `zurückhalten` nothing at `liste` changes yet: the list, or
// the removal of the earlier one, joins those outputs, after the drawing held there before it;
// dropped, `liste` stays as it was.
GGFehlerliste GGFehlerlisteSchreiben(const QString& grafbat, const QString& liste,
                                     ZurückgehalteneAusgaben* zurückhalten = nullptr);
