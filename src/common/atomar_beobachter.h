#pragma once
// The moments of common/atomar at which a co-user changing a name beside the target is met by
// a look of the program's own. In DateiEinsetzenStatt and in the taking back of a placed
// output: before the look at the target's name (`VorDemBlick`), between that look and the
// exchange (`VorDemTausch`), and between the exchange and the look at what it brought out
// (`NachDemTausch`); in DateiEinsetzenStatt each again at every further round while a file of
// the co-user's is being brought back. In a rescue: before each visible name is tried
// (`VorDemBenennen`), and, where the file system gives a name neither in one step nor as a
// second name, after the name was reserved by an empty file and before the file takes it
// (`NachDemReservieren`). In the removal of a file by a name the user sees, between the look at
// that name and the move of its entry to a hidden name (`VorDemVerstecken`). In the placing of
// a run's held outputs, once an output has taken its target's name and before the note says so
// (`NachDemPlatzieren`): a test that stops or kills the run there. The program sets
// no function; a test sets one that changes a name at such a moment. Set it while no other
// thread places a file.
#include <functional>

enum class Einsetzmoment
{
    VorDemBlick,
    VorDemTausch,
    NachDemTausch,
    VorDemBenennen,
    NachDemReservieren,
    VorDemVerstecken,
    NachDemPlatzieren,
};
void EinsetzenBeobachten(std::function<void(Einsetzmoment)> beobachter);

// The clock by which the taking back of many notes in one folder tells that it works long, in
// milliseconds from any start; the program's own is the monotonic clock. A test sets one that
// it moves itself; an empty function gives back the program's own.
void RückwegUhrSetzen(std::function<long long()> uhr);

// Whether the file system's times are taken as whole seconds, whatever they are: a test's
// stand-in for a file system whose times cannot tell two writes in one second apart (ext2,
// vfat, many network shares), where only the content recorded in a run's note tells its outputs
// from a user's write. The program sets nothing; there only times without nanoseconds say so.
void GanzeSekundenVorgeben(bool ja);
