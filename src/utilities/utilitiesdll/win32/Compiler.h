#pragma once

// The two things the library needs that standard C++ cannot express.

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <typeinfo>

namespace win32
{

// The name of a type as it is written in source code.
CVString ReadableTypeName(const std::type_info& type);

// Calls a function; false when it touched memory that it may not. The function is then abandoned where it stood,
// so it must hold no lock and no object with a destructor.
bool CallSurvivingFault(void (*function)(void*), void* argument);

template <class Action>
bool SurvivesFault(Action action)
{
    return CallSurvivingFault([](void* argument) { (*static_cast<Action*>(argument))(); }, &action);
}

} // namespace win32
