#pragma once

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>

// An Intruder who acts right after the library has checked a folder: the first time the library asks for the
// folder's attributes, and once it has its answer, the intruder tries to take the folder over with a link to the
// target, as an opportunistic lock lets another user do at that moment on Windows. Held by the library, the folder
// cannot be moved.
class FolderTakeOver
{
public:
    FolderTakeOver(const CVString& folder, const CVString& target);

    // Whether the library asked, and whether the folder was then moved and the link put in its place.
    bool Tried() const { return m_poState->tried; }
    bool Moved() const { return m_poState->moved; }

private:
    struct State
    {
        CVString folder;
        Intruder intruder;
        bool tried = false;
        bool moved = false;
    };

    std::shared_ptr<State> m_poState;
    ImportSwap m_oCheck;
};

// A user who, on Windows, makes a held folder a mount point: every path then leads through it, while the handles that
// hold the folder keep the real one. The first time the library asks for the attributes of the entry when, and once
// it has its answer, the folder is renamed from the host side, which no handle stops, and a link to the target put in
// its place.
class HeldFolderTakeOver
{
public:
    HeldFolderTakeOver(const CVString& folder, const CVString& target, const CVString& when);

    // Whether the folder was moved, and where it went.
    bool Moved() const { return m_poState->moved; }
    CVString MovedTo() const { return m_poState->folder + L".taken"; }

private:
    struct State
    {
        CVString folder;
        CVString target;
        CVString when;
        bool moved = false;
    };

    std::shared_ptr<State> m_poState;
    ImportSwap m_oCheck;
};
