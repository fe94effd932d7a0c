#include "support/TakeOver.h"

#include "support/Files.h"

namespace
{

template <class State>
ImportSwap TakeOverAfterCheck(std::shared_ptr<State> state)
{
    return SWAP_IMPORT(GetFileAttributesW, [state](const wchar_t* path) {
        const DWORD attributes = ::GetFileAttributesW(path);
        if (!state->tried && state->folder.CompareNoCase(path) == 0)
        {
            state->tried = true;
            state->moved = ::MoveFileW(path, state->folder + L".moved");
            if (state->moved)
                LinkFolder(path, state->target);
        }
        return attributes;
    });
}

} // namespace

FolderTakeOver::FolderTakeOver(const CVString& folder, const CVString& target)
    : m_poState(std::make_shared<State>(State{folder, target})), m_oCheck(TakeOverAfterCheck(m_poState))
{
}
