/*
 * Stores item records in one vector and moves them to and from the tagged save text. Add looks a
 * type up first, so a type already held is topped up rather than stored twice. Save writes the
 * count and then the records in vector order; Load searches the file's whole text for that count
 * and walks the records with a position that each parse moves on.
 */
#include "Vexil/Entities/Inventory.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/WindowManager.h"

// The pointer leads into the vector, so a later push_back or Clear can leave it dangling.
teItemRecord* teInventory::FindByType(uint32_t type)
{
    for (teItemRecord& record : m_records)
        if (record.Type == type)
            return &record;
    return nullptr;
}

bool teInventory::Add(const teItem& item)
{
    return Add(item.GetRecord());
}

bool teInventory::Add(const teItemRecord& item)
{
    if (item.Type == IT_UNDEFINED)
        return false;
    teItemRecord* held = FindByType(item.Type);
    if (!held)
    {
        m_records.push_back(item);
        return true;
    }
    // The held record's maximum decides; the incoming record's own MaxAmount is ignored.
    if (held->Amount >= held->MaxAmount)
        return false;
    // Added in 64 bits so that a large amount cannot wrap past the maximum.
    const uint64_t sum = uint64_t(held->Amount) + item.Amount;
    // With 5 of 8 held, adding 6 sums to 11 and stores 8; the surplus is dropped and the call
    // still succeeds.
    held->Amount = static_cast<uint32_t>(std::min<uint64_t>(sum, held->MaxAmount));
    return true;
}

void teInventory::Save(teFileIO& file) const
{
    file.BeginGroup("Inventory");
    file.AddData("Size", static_cast<unsigned>(m_records.size()));
    for (const teItemRecord& record : m_records)
        record.Save(file);
}

bool teInventory::Load(teFileIO& file)
{
    const std::string text = teReadSavedText(file);
    const size_t group = text.find("<Inventory>");
    if (group == std::string::npos)
        return false;
    const size_t groupEnd = text.find("</Inventory>", group);
    const size_t sizeAt = text.find("<Size>", group);
    if (groupEnd == std::string::npos || sizeAt == std::string::npos || sizeAt > groupEnd)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} the inventory in <{f=10;}%S{end}> has no size.\n",
                                    file.GetFileName().c_str());
        return false;
    }
    // The 6 is the length of "<Size>". Without digits strtoull gives 0; on overflow it gives its
    // largest value, which the cut to MaxRecords catches.
    const unsigned long long saved = std::strtoull(text.c_str() + sizeAt + 6, nullptr, 10);
    size_t size = static_cast<size_t>(std::min<unsigned long long>(saved, MaxRecords));
    if (saved > MaxRecords)
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} a saved inventory of %llu records is cut to %u.\n", saved,
                                    static_cast<unsigned>(MaxRecords));
    // The held records are read over in order; records beyond them are appended. A file that
    // holds fewer records than its size says ends the reading at its last good one.
    size_t position = groupEnd;
    for (size_t i = 0; i < size; ++i)
    {
        teItemRecord record;
        if (!record.Parse(text, position))
        {
            WindowManager::ConsolePrint(L"{f=14;}Warning:{end} the inventory in <{f=10;}%S{end}> ends after %u of "
                                        L"%u records.\n",
                                        file.GetFileName().c_str(), static_cast<unsigned>(i),
                                        static_cast<unsigned>(size));
            break;
        }
        if (i < m_records.size())
            m_records[i] = record;
        else
            m_records.push_back(record);
    }
    // An early end also counts as success: the records read before the bad one are kept.
    return true;
}
