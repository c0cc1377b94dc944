#pragma once
// Yielding to the event loop inside long jobs, and the cancel request that replaces
// polling of the Escape key. Everything runs on the one user-interface thread; callers
// of DoEvents must tolerate user events in between.

// Lets the event loop repaint and handle input. Does nothing without an application object.
void DoEvents();

// Before a job that yields opens a box of its own: a mouse button the user holds (a click
// begun while the job yielded, in this window or another) is let go first, at most
// `höchstensMs` long. The box takes the input of every other window, so a release that
// reached the program only while it stood would be refused, and the click with it.
void KlickAbwarten(int höchstensMs = 2000);

// The user asked to cancel the running job (the Escape key or a cancel button sets it;
// the job clears it when it starts and when it has asked its question).
bool AbbruchAngefordert();
void AbbruchAnfordern(bool ja = true);

// The application-wide key watch, installed once at start-up (a second call changes
// nothing): Escape pressed while a job yields through DoEvents sets the cancel request
// and goes no further. Outside a yield, in a box or menu opened during the yield and in an
// unattended run ("/still", never asked) the key goes on as usual.
void AbbruchTasteÜberwachen();

// Shows the wait cursor for the lifetime of the object (nothing without a GUI application).
class Sanduhr
{
public:
    Sanduhr();
    ~Sanduhr();
    Sanduhr(const Sanduhr&) = delete;
    Sanduhr& operator=(const Sanduhr&) = delete;

private:
    bool aktiv = false;
};
