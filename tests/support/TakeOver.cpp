#include "support/TakeOver.h"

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
            state->intruder.TryToTakeOver({state->folder});
            state->moved = !state->intruder.Taken().empty();
        }
        return attributes;
    });
}

} // namespace

FolderTakeOver::FolderTakeOver(const CVString& folder, const CVString& target)
    : m_poState(std::make_shared<State>(State{folder, Intruder(target, {})})), m_oCheck(TakeOverAfterCheck(m_poState))
{
}

HeldFolderTakeOver::HeldFolderTakeOver(const CVString& folder, const CVString& target, const CVString& when)
    : m_poState(std::make_shared<State>(State{folder, target, when})),
      m_oCheck(SWAP_IMPORT(GetFileAttributesW, [state = m_poState](const wchar_t* path) {
          const DWORD attributes = ::GetFileAttributesW(path);
          if (!state->moved && state->when.CompareNoCase(path) == 0)
          {
              state->moved = RunHostCommand({L"mv", HostPath(state->folder), HostPath(state->folder) + L".taken"}) == 0;
              LinkFolder(state->folder, state->target);
          }
          return attributes;
      }))
{
}
