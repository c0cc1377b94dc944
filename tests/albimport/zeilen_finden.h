#pragma once
// The first of a fixture's lines, from `von` on, that a test looks for; -1 when there is
// none, so that a fixture without it fails the test (ASSERT_GE) instead of reading past its
// last line.
#include <QByteArray>
#include <QList>

template <class Bedingung>
int ZeileFinden(const QList<QByteArray>& zeilen, Bedingung&& trifft, int von = 0)
{
    for (int i = von; i < int(zeilen.size()); ++i)
        if (trifft(zeilen[i]))
            return i;
    return -1;
}

// A parcel record of the given kind (column 27).
inline auto Flurstückssatz(char art)
{
    return [art](const QByteArray& z) { return z.startsWith('3') && z.size() > 27 && z[26] == art; };
}
