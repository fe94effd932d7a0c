#pragma once

class VMutex;

// How long the library waits for a mutex that other processes share. Whoever may open such a mutex may also hold it,
// by mistake or on purpose, so no caller waits for one without limit: past this, it goes on as it would without it.
inline constexpr unsigned long kulSharedMutexWaitMilliseconds = 5'000;

// Waits at most that long for the mutex. True when the calling thread then owns it, an abandoned one included: the
// thread that left it is gone and has nothing of its own to finish. False when the time ran out or the mutex is
// missing.
bool TakeSharedMutex(VMutex& mutex, unsigned long milliseconds = kulSharedMutexWaitMilliseconds);
