// The strict UTF-8 check on its own: the escape of names (zitat.cpp) needs it and nothing else
// of the code pages, so that a small tool can show names as the program does.
#include "common/codepage.h"

bool Utf8Prüfung::Block(const char* daten, qsizetype n)
{
    for (qsizetype i = 0; i < n && gültig; ++i) {
        unsigned char b = static_cast<unsigned char>(daten[i]);
        if (offen == 0) {
            if (b < 0x80)
                continue;
            if (b >= 0xC2 && b <= 0xDF) { offen = 1; wert = b & 0x1F; }
            else if (b >= 0xE0 && b <= 0xEF) { offen = 2; wert = b & 0x0F; }
            else if (b >= 0xF0 && b <= 0xF4) { offen = 3; wert = b & 0x07; }
            else { gültig = false; break; }
            länge = offen + 1;
        } else {
            if ((b & 0xC0) != 0x80) { gültig = false; break; }
            wert = (wert << 6) | (b & 0x3F);
            if (--offen == 0) {
                if ((länge == 3 && (wert < 0x800 || (wert >= 0xD800 && wert <= 0xDFFF))) ||
                    (länge == 4 && (wert < 0x10000 || wert > 0x10FFFF)))
                    gültig = false;
            }
        }
    }
    return gültig;
}

bool IstUtf8(const QByteArray& bytes)
{
    Utf8Prüfung p;
    p.Block(bytes.constData(), bytes.size());
    return p.Ende();
}
