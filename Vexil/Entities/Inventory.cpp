#include "Vexil/Entities/Inventory.h"

#include <algorithm>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/WindowManager.h"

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
    if (held->Amount >= held->MaxAmount)
        return false;
    // Added in 64 bits so that a large amount cannot wrap past the maximum.
    const uint64_t sum = uint64_t(held->Amount) + item.Amount;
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
    if (!file.FindGroup("Inventory"))
        return false;
    unsigned size = 0;
    file.GetData("Size", size);
    if (size > MaxRecords)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} a saved inventory of %u records is cut to %u.\n", size,
                                    static_cast<unsigned>(MaxRecords));
        size = static_cast<unsigned>(MaxRecords);
    }
    // The held records are read over in order; records beyond them are appended. The file may
    // hold fewer groups than its size says: reading stops at the last one.
    for (unsigned i = 0; i < size; ++i)
    {
        teItemRecord record = i < m_records.size() ? m_records[i] : teItemRecord();
        if (!record.Load(file, i))
            break;
        if (i < m_records.size())
            m_records[i] = record;
        else
            m_records.push_back(record);
    }
    return true;
}
