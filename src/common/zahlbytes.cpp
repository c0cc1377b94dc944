/*
 * Writes a double as decimal text of up to 15 significant digits into a caller's buffer and reads
 * such text back, with no QString and no locale involved. Writing takes the rounded digits and the
 * exponent from one scientific conversion and lays them out in plain or exponent form. Reading
 * leaves the digits to std::from_chars and settles range errors itself.
 */
#include "common/zahlbytes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

int ZahlTextBytes(double wert, char* ziel)
{
    char* p = ziel;
    if (std::isnan(wert)) {
        std::memcpy(p, "NaN", 3);
        return 3;
    }
    if (std::isinf(wert)) {
        if (wert < 0) {
            std::memcpy(p, "-Inf", 4);
            return 4;
        }
        std::memcpy(p, "Inf", 3);
        return 3;
    }
    // -0.0 compares equal to 0 and so is written without a sign.
    if (wert == 0) {
        *p = '0';
        return 1;
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]xx".
    char roh[40];
    const auto r = std::to_chars(roh, roh + sizeof roh, std::fabs(wert), std::chars_format::scientific, 14);
    char ziffern[15];
    ziffern[0] = roh[0];
    std::memcpy(ziffern + 1, roh + 2, 14);
    const char* e = static_cast<const char*>(std::memchr(roh, 'e', size_t(r.ptr - roh)));
    int exponent = 0;
    // from_chars takes no leading "+", so it is skipped, while a "-" is left for it to read.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    int n = 15;
    while (n > 1 && ziffern[n - 1] == '0')
        --n;
    if (wert < 0)
        *p++ = '-';
    // The exponent of the rounded digits decides: 999999999999999.9 rounds to 1.00000000000000e+15
    // and is written "1E+15".
    if (exponent >= 15 || exponent < -4) {
        *p++ = ziffern[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, ziffern + 1, size_t(n - 1));
            p += n - 1;
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        const int betrag = std::abs(exponent);
        if (betrag < 10)
            *p++ = '0';
        p = std::to_chars(p, p + 4, betrag).ptr;
    } else if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        // 0.00015 has exponent -4, so three zeros stand between the point and the digits 15.
        for (int i = 0; i < -exponent - 1; ++i)
            *p++ = '0';
        std::memcpy(p, ziffern, size_t(n));
        p += n;
    } else {
        // Digits before the point: 1500 has vor 4 and n 2, so two zeros are filled in and no point
        // is written; 12.5 has vor 2 and n 3 and is split.
        const int vor = exponent + 1;
        if (n <= vor) {
            std::memcpy(p, ziffern, size_t(n));
            p += n;
            for (int i = n; i < vor; ++i)
                *p++ = '0';
        } else {
            std::memcpy(p, ziffern, size_t(vor));
            p += vor;
            *p++ = '.';
            std::memcpy(p, ziffern + vor, size_t(n - vor));
            p += n - vor;
        }
    }
    return int(p - ziel);
}

double ZahlTextLesen(const char* anfang, const char* ende)
{
    // from_chars would accept "inf" and "nan" itself; demanding a digit after the optional minus
    // turns these and an empty range into 0.
    const char* z = anfang < ende && *anfang == '-' ? anfang + 1 : anfang;
    if (z == ende || *z < '0' || *z > '9')
        return 0;
    double w = 0;
    const auto r = std::from_chars(anfang, ende, w);
    if (r.ec == std::errc::result_out_of_range) {
        const bool negativ = anfang < ende && *anfang == '-';
        const char* e = anfang;
        while (e < ende && *e != 'e' && *e != 'E')
            ++e;
        const bool groß = e + 1 < ende && e[1] != '-';
        return groß ? (negativ ? -HUGE_VAL : HUGE_VAL) : (negativ ? -0.0 : 0.0);
    }
    return r.ec == std::errc() ? w : 0;
}

double ZahlTextGelesen(double wert)
{
    char text[ZahlTextBytesGröße];
    return ZahlTextLesen(text, text + ZahlTextBytes(wert, text));
}
