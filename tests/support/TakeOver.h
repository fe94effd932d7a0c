#pragma once

#include "support/ImportSwap.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>

// Another user who may write beside a folder, and who acts right after the library has checked it: the first time
// the library asks for the folder's attributes, and once it has its answer, the user tries to move the folder away
// (to the same path with ".moved") and to put a link to the target in its place, as an opportunistic lock lets them
// do at that moment on Windows. Held by the library, the folder cannot be moved.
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
        CVString target;
        bool tried = false;
        bool moved = false;
    };

    std::shared_ptr<State> m_poState;
    ImportSwap m_oCheck;
};
