#pragma once
// How a message box's label shows its text: the lines as the label lays them out (Qt's word
// wrap), the box's own line ends where Qt would run past the edge or split an escaped piece,
// a long name cut in its middle, and a text taller than the box cut in its middle, saying so.
// Each pass lays out only the lines it shows and a bounded stretch around them, so that a text
// of megabytes costs its length once.
#include <QFont>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// What the box says in place of what it leaves out.
enum class Schnitt
{
    Details,   // the box's details hold the whole text
    Tipp,      // the text's tool tip holds it
};

// The text as the label shows it: the box's own line ends put in.
struct Kastentext
{
    QString text;
    bool umbrochen = false;   // a paragraph takes more than one line
    bool gekürzt = false;     // a run or lines are cut; the whole text stands elsewhere
    bool zuHoch = false;      // the text as it stands takes more lines than fit
};

// `text` laid out `breite` pixels wide in `schrift`, in at most `höchstens` lines. A run
// without blanks longer than a few lines shows its first two lines' worth, a line of words
// saying what is left out, and its end. A text that then takes more lines does not fit
// (zuHoch); with `verdichten` it is made to fit: first every long name is cut in its middle
// to a part of a line (its start, the words of the cut, its end with the file), as little as
// fits; a text still taller keeps its first lines, what asks the user to act, and its end, at
// least its last line, and says on a line between them how many of its characters and whole
// lines it leaves out, and where the whole text stands. That cut never falls inside a name:
// the first lines end after a blank that follows no "/", the end starts with a word.
// What the passes of one box have laid out of its text (the same text and Schnitt in each): at
// each width and font, the text with its names cut and its first lines, so that a pass where
// one was before lays them out no more.
class Kastensatz
{
public:
    Kastensatz();
    ~Kastensatz();
    Kastensatz(const Kastensatz&) = delete;
    Kastensatz& operator=(const Kastensatz&) = delete;
    struct Stand;
    std::vector<std::unique_ptr<Stand>> stände;
};

Kastentext ImKasten(const QString& text, const QFont& schrift, qreal breite, qsizetype höchstens, Schnitt schnitt,
                    bool verdichten, Kastensatz& satz);

// The characters the boxes have handed to Qt's line layout so far: the work of laying out
// their texts.
qint64 KastenSatzzeichen();
