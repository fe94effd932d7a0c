#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

class VMutex;

// The name that a mutex shared by the driver family's processes goes by: a leading "Global\" or "Local\" is kept,
// and every other backslash becomes '_'.
CVString SharedMutexName(const CVString& name);

// Makes or opens the mutex of that name, as SharedMutexName gives it, without taking it, so that authenticated users
// and the two service accounts may wait for it and release it, and only the system and administrators control it.
// Null when it can be neither made nor opened.
win32::UniqueHandle MakeSharedMutex(const CVString& name);

// How long the library waits for a mutex that other processes share. Whoever may open such a mutex may also hold it,
// by mistake or on purpose, so no caller waits for one without limit: past this, it goes on as it would without it.
inline constexpr unsigned long kulSharedMutexWaitMilliseconds = 5'000;
// The bound for work that others hold the mutex for a while to do: writing a log's lines, cleaning up a folder.
inline constexpr unsigned long kulLongSharedMutexWaitMilliseconds = 10'000;

// Waits at most that long for the mutex. True when the calling thread then owns it, an abandoned one included: the
// thread that left it is gone and has nothing of its own to finish. False when the time ran out or the mutex is
// missing.
bool TakeSharedMutex(VMutex& mutex, unsigned long milliseconds = kulSharedMutexWaitMilliseconds);
bool TakeSharedMutex(HANDLE mutex, unsigned long milliseconds = kulSharedMutexWaitMilliseconds);
