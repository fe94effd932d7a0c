#pragma once

// Marks a class, function or constant as part of the library's public interface.
#ifdef Q4UTIL_BUILDING
#define Q4UTIL_API __declspec(dllexport)
#else
#define Q4UTIL_API __declspec(dllimport)
#endif
