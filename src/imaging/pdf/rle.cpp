#include "imaging/pdf/rle.h"
#include <limits>
#include <new>
#include "imaging/pdf/clspdf.h"

qsizetype RLEPufferHöchstens = std::numeric_limits<qsizetype>::max();

QByteArray RLEEncodeBytes(const QByteArray& daten)
{
    const qsizetype n = daten.size();
    // A literal run of 128 bytes costs 129 and a repeat run never more than its input, so
    // the output stays below n + n / 64 + 2.
    const qsizetype platz = n + n / 64 + 2;
    if (platz > RLEPufferHöchstens)
        throw std::bad_alloc();
    QByteArray aus(platz, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(aus.data());
    const auto* in = reinterpret_cast<const unsigned char*>(daten.constData());

    int literal = 128;       // length code of the open literal run; 128: none open
    qsizetype pos = 0;       // next output byte
    qsizetype kopf = 0;      // the open literal run's length byte
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = in[i];
        int k = 1;
        while (k < 128 && i + k < n && in[i + k] == c)
            ++k;
        if (k == 2 && literal < 126) {
            o[pos++] = c;
            o[pos++] = c;
            literal += 2;
            i += 2;
        } else if (k >= 2) {
            if (literal < 128)
                o[kopf] = static_cast<unsigned char>(literal);
            o[pos++] = static_cast<unsigned char>(257 - k);
            o[pos++] = c;
            literal = 257 - k;
            i += k;
        } else {
            if (literal < 127) {
                o[pos++] = c;
                ++literal;
            } else {
                if (literal == 127)
                    o[kopf] = 127;
                kopf = pos++;
                o[pos++] = c;
                literal = 0;
            }
            ++i;
        }
    }
    if (literal < 128)
        o[kopf] = static_cast<unsigned char>(literal);
    aus.truncate(pos);
    return aus;
}
