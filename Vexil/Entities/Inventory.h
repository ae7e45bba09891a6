// teInventory: the item records the player carries, in the order they were first added. It is
// part of the player and saved with it. Adding an item of a type already held tops its amount up
// to the record's maximum; a full record refuses more; an item without a type is never stored.
//
// Saved form (tagged file): a group "Inventory" with "Size", then one "InventoryItem" group per
// record ("Type", "Amount", "MaxAmount"). Loading reads over the records already held, in order,
// and appends the rest; a saved size above MaxRecords is cut to it with a console warning.
#pragma once

#include <cstdint>
#include <vector>

#include "Vexil/Entities/Item.h"

class teFileIO;

class teInventory
{
public:
    /// The most records a load reads.
    static constexpr size_t MaxRecords = 1024;

    teInventory() = default;
    virtual ~teInventory() = default;

    /// The first record of the type, or null.
    virtual teItemRecord* FindByType(uint32_t type);
    /// See the banner; returns whether anything changed.
    virtual bool Add(const teItem& item);
    /// The same for a bare record.
    bool Add(const teItemRecord& record);
    /// Removes every record.
    virtual void Clear() { m_records.clear(); }
    /// Into a file being written; the file's exceptions pass to the caller.
    virtual void Save(teFileIO& file) const;
    /// From the file a reader has open (see the banner); the reader itself is not moved. Returns
    /// false when the file holds no inventory. Bad records end the reading with a warning.
    virtual bool Load(teFileIO& file);

    const std::vector<teItemRecord>& GetRecords() const { return m_records; }
    size_t GetSize() const { return m_records.size(); }

private:
    std::vector<teItemRecord> m_records;
};
