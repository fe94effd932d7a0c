#include "support/Cabinets.h"

#include "support/Files.h"

#include <stdexcept>

void MakeCabinet(const CVString& path, const std::vector<CabinetEntry>& entries)
{
    const TempFolder folder;
    const CVString script = LR"(cd "$0/files" && export TZ=UTC && touch -d "2001-02-03 04:05:06" -- "$@" &&
                                gcab -cz ../made.cab "$@")";
    std::vector<CVString> command{L"sh", L"-c", script, HostPath(folder.Path())};
    for (const CabinetEntry& entry : entries)
    {
        WriteBytes(folder / (L"files\\" + entry.name), entry.content);
        command.emplace_back(entry.name).Replace(L'\\', L'/');
    }
    if (RunHostCommand(command) != 0)
        throw std::runtime_error("gcab failed");
    CopyTo(folder / L"made.cab", path);
}
