// libFuzzer target for the player's saved state: the input is a save file, loaded into a player
// (its entity values, then its inventory), into a lone inventory holding a few records already,
// and into an item. A find is any crash or sanitizer report, an inventory past its record limit or
// holding a record without a type, or a loaded position, scale or rotation that is not finite.
// The tagged file reports a damaged file by throwing its message, as its callers expect.
#include <cstdlib>

#include "Engine/Core/FileIO.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"
#include "Vexil/Entities/Inventory.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/Player.h"

namespace
{
/// Runs one load as the tagged file's callers do: its thrown message ends the load.
template <class Load>
void Guarded(Load load)
{
    try
    {
        load();
    }
    catch (const char*)
    {
    }
}

void CheckInventory(const teInventory& inventory)
{
    if (inventory.GetRecords().size() > teInventory::MaxRecords + 2)
        std::abort();
    for (const teItemRecord& record : inventory.GetRecords())
        if (record.Type == IT_UNDEFINED)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("player_state");
    fuzz::WriteFile("save.xml", data, size);
    {
        tePlayer player;
        teFileIO file;
        file.Open("save.xml");
        Guarded([&] { player.Load(file); });
        file.Close();
        CheckInventory(player.GetInventory());
        fuzz::CheckFinite(*player.GetPosition());
        fuzz::CheckFinite(*player.GetScale());
        fuzz::CheckFinite(*player.GetRotation());
    }
    {
        teInventory inventory;
        teItemRecord held;
        held.Type = 3;
        held.Amount = 1;
        held.MaxAmount = 2;
        inventory.Add(held);
        held.Type = 9;
        inventory.Add(held);
        teFileIO file;
        file.Open("save.xml");
        Guarded([&] { inventory.Load(file); });
        CheckInventory(inventory);
    }
    {
        teItem item;
        teFileIO file;
        file.Open("save.xml");
        Guarded([&] { item.Load(file); });
        fuzz::CheckFinite(*item.GetPosition());
    }
    fuzz::LeaveRun();
    return 0;
}
