#pragma once
// String builder for long texts assembled piece by piece (SQL statements, file contents,
// coordinate lists, grid exports). It keeps a buffer with spare room and copies the valid
// characters only when the buffer is full; every growth at least doubles the capacity, so
// building a text of any length costs time linear in that length.
//
// Use: one instance, Reset before each new text, Add once per piece, Result at the end.
#include <QString>

class clsString
{
public:
    clsString() { Reset(); }

    // Empties the text; the capacity goes back to 100 characters.
    void Reset();
    // The text built so far (a copy; the builder stays as it is and Add may go on).
    QString Result() const;
    // Appends a piece. When it does not fit, the capacity becomes twice the old capacity
    // plus the piece's length. A failure to obtain memory is swallowed: the piece is then
    // missing and the builder keeps the text it had.
    void Add(const QString& stück);

    // Number of characters gathered and the current capacity.
    qsizetype Länge() const { return benutzt; }
    qsizetype Kapazität() const { return kapazität; }

private:
    QString puffer;          // the valid characters; room for `kapazität` is reserved
    qsizetype benutzt = 0;
    qsizetype kapazität = 0;
};
