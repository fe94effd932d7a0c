#pragma once

// The Active Directory interfaces and ids that this library uses. The ids are defined here, as the toolchain's
// libraries lack them.

#include <objbase.h>
#include <oleauto.h>

// After the automation header, whose types it uses.
#include <adserr.h>
#include <iads.h>

// {109BA8EC-92F0-11D0-A790-00C04FD8D5A8}
inline constexpr IID kiidDirectorySearch = {
    0x109BA8EC, 0x92F0, 0x11D0, {0xA7, 0x90, 0x00, 0xC0, 0x4F, 0xD8, 0xD5, 0xA8}};
// {FD8256D0-FD15-11CE-ABC4-02608C9E7553}
inline constexpr IID kiidADs = {0xFD8256D0, 0xFD15, 0x11CE, {0xAB, 0xC4, 0x02, 0x60, 0x8C, 0x9E, 0x75, 0x53}};
