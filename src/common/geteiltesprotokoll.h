#pragma once
// A protocol file in a folder that the users of an installation share (the usage log): each
// user's program puts its line in front of the file, which stays the file of whoever made it.
#include <QByteArray>
#include <QString>

// Puts the line (its bytes, without line end) in front of a protocol that users share, as
// DateiTextVoranstellen puts it (the line, CR LF, the old content with every CR LF CR LF made
// one, CR LF), but never replaces the file: another user's file stays his, with his lines, and
// is written through the descriptor that read it. The file is opened once without following a
// link and without waiting on a FIFO and is used only when that descriptor shows a regular file
// with one name; it is locked while it is read and rewritten (a start beside it waits, at most
// `warten` ms), and VoranstellenZwischenschritt is called between the read and the write. A
// missing file is made new, holding the line and CR LF; in a folder that hands its group on (set-group-ID), the new file
// gives that group the folder's read and write rights, so that the group's other users can add
// their lines. Answers the empty text when the line stands in the file; else the German reason
// why nothing was written and the file, if any, was left as it was (a link, a FIFO, a second
// name, a file that may not be written, one larger than `grenze` bytes, a lock not freed in
// time); `verändert` tells whether a failed write left the file changed (its old lines all
// there, a piece of one twice) because its old content could not be put back.
QString GeteiltVoranstellen(const QString& pfad, const QByteArray& zeile, bool* verändert = nullptr,
                            qint64 grenze = 32 << 20, int warten = 2000);
