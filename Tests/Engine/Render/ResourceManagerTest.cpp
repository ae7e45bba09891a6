/*
 * Checks how resources are counted, loaded and unloaded, and how the manager registers them by
 * type and name, without a graphics device. Resources are built from plain memory, from a counting
 * COM object or from a small file, and most are then handed to a manager that owns them from a
 * successful Add on. Resources that were not added are deleted by the test or live on the stack.
 * Releases are counted outside the COM object, so the tests can tell a resource freed once from
 * one leaked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Engine/Render/ResourceManager.h"
#include "Tests/Support/TempDir.h"

namespace
{

// A COM object that counts its releases.
struct Counted : IUnknown
{
    // Points to a counter in the test, which must outlive the object: the object deletes itself on
    // release and could not be asked afterwards.
    int* releases;
    explicit Counted(int* r) : releases(r) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override
    {
        ++*releases;
        // The first Release destroys the object whatever AddRef was told, so a second one would
        // touch freed memory.
        delete this;
        return 0;
    }
};

// Makes a loaded resource around a fresh malloc block; the caller owns the resource until a
// manager accepts it.
Resource* MemoryResource(const wchar_t* name, unsigned size = 4)
{
    Resource* r = new Resource();
    r->LoadFromMemory(name, std::malloc(size), size, true, true);
    return r;
}

TEST(ResourceManager, FindAndAddByTypeAndExactName)
{
    ResourceManager manager;
    EXPECT_EQ(manager.Find(RPT_ALL, L"x"), nullptr);
    EXPECT_EQ(manager.Find(RPT_UNKNOWN, L"x"), nullptr);

    Resource* a = MemoryResource(L"baseQuad", 10);
    EXPECT_FALSE(manager.Add(RPT_ALL, a));
    EXPECT_FALSE(manager.Add(RPT_UNKNOWN, a));
    EXPECT_FALSE(manager.Add(42, a));
    EXPECT_TRUE(manager.Add(RPT_VERTEXLISTS, a));
    // The three refused calls used up no number: the first accepted resource gets id 1.
    EXPECT_EQ(a->GetId(), 1);

    Resource* same = MemoryResource(L"baseQuad");
    EXPECT_FALSE(manager.Add(RPT_VERTEXLISTS, same)); // refused: the caller keeps it
    EXPECT_EQ(manager.GetResourceCount(), 1);
    EXPECT_EQ(manager.GetTotalSize(), 10);
    EXPECT_TRUE(manager.Add(RPT_INDEXBUFFERS, same)); // the same name under another type
    EXPECT_EQ(same->GetId(), 2);

    Resource* general = MemoryResource(L"g");
    EXPECT_TRUE(manager.Add(RPT_GENERAL, general));
    Resource* material = MemoryResource(L"m");
    EXPECT_TRUE(manager.Add(RPT_MATERIALS, material));
    // Ids run on across types: this is the fourth resource accepted.
    EXPECT_EQ(material->GetId(), 4);

    EXPECT_EQ(manager.Find(RPT_VERTEXLISTS, L"baseQuad"), a);
    EXPECT_EQ(manager.Find(RPT_VERTEXLISTS, L"BaseQuad"), nullptr);
    EXPECT_EQ(manager.Find(RPT_INDEXBUFFERS, L"baseQuad"), same);
}

TEST(Resource, ReferenceCountsAndUnload)
{
    Resource* r = MemoryResource(L"r");
    EXPECT_TRUE(r->IsLoaded());
    r->Release();
    // Releasing at zero stays at zero; the unsigned count must not wrap round.
    EXPECT_EQ(r->GetReferenceCount(), 0u);
    r->AddRef();
    r->Unload(false); // has a user: stays
    EXPECT_TRUE(r->IsLoaded());
    r->Unload(true);
    // State 2 is what an unload leaves, unlike the 0 of a resource that never loaded.
    EXPECT_EQ(r->GetState(), 2);
    EXPECT_EQ(r->GetDataPointer(0), nullptr);
    r->AddRef(); // not loaded: no change
    // The forced unload did not clear the count, so the one reference from before is still there.
    EXPECT_EQ(r->GetReferenceCount(), 1u);
    delete r;
}

TEST(Resource, ComDataIsReleasedAndPointersReadBack)
{
    int releases = 0;
    Resource* r = new Resource();
    r->LoadFromComBuffer(L"vb", new Counted(&releases), 36, true, true);
    EXPECT_NE(r->GetDataPointer(0), nullptr);
    // Mode 0 gives the first byte and mode 2 the last: with 36 bytes they lie 35 apart. Mode 3 is
    // unknown and gives null.
    EXPECT_EQ(static_cast<char*>(r->GetDataPointer(2)) - static_cast<char*>(r->GetDataPointer(0)), 35);
    EXPECT_EQ(r->GetDataPointer(3), nullptr);
    r->Unload(false);
    EXPECT_EQ(releases, 1);
    // Loading again from a released state works; a loaded resource ignores a second load.
    r->LoadFromComBuffer(L"vb", new Counted(&releases), 36, true, true);
    int* stray = new int(0);
    // The block is not taken over when the load is ignored, so it stays the test's to delete.
    r->LoadFromMemory(L"other", stray, 4, true, true);
    EXPECT_STREQ(r->GetName(), L"vb");
    delete stray;
    r->Unload(true);
    EXPECT_EQ(releases, 2);
    delete r;
}

TEST(Resource, FileBackedLoad)
{
    TempDir dir;
    dir.Write("Data/blob.bin", "12345");
    dir.Enter();
    Resource r;
    // Written as Data/blob.bin and found under another case and with a backslash.
    r.LoadFromFile(L"data\\BLOB.bin", true);
    ASSERT_TRUE(r.IsLoaded());
    EXPECT_EQ(r.GetSize(), 5u);
    EXPECT_NE(r.GetFile(), nullptr);
    r.Unload(true);
    EXPECT_EQ(r.GetFile(), nullptr);

    Resource missing;
    missing.LoadFromFile(L"nope.bin", true);
    EXPECT_EQ(missing.GetState(), 0);
}

TEST(Resource, DependenciesTakeAReferenceOnlyWhenLoaded)
{
    ResourceManager manager;
    Resource* texture = MemoryResource(L"t");
    Resource* mesh = MemoryResource(L"m");
    manager.Add(RPT_TEXTURES, texture);
    manager.Add(RPT_MESHES, mesh);
    mesh->AddDependency(texture);
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    texture->Unload(true);
    Resource* other = MemoryResource(L"o");
    manager.Add(RPT_MESHES, other);
    // The dependency is listed although its texture is unloaded, but no reference is added: the 1
    // is still the first mesh's.
    other->AddDependency(texture);
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    EXPECT_EQ(other->GetDependencies().size(), 1u);
}

TEST(ResourceManager, UnloadTypeLeavesUsedResources)
{
    ResourceManager manager;
    Resource* used = MemoryResource(L"used");
    Resource* idle = MemoryResource(L"idle");
    manager.Add(RPT_SOUNDS, used);
    manager.Add(RPT_SOUNDS, idle);
    used->AddRef();
    manager.UnloadType(RPT_SOUNDS);
    manager.UnloadType(RPT_ALL);
    EXPECT_TRUE(used->IsLoaded());
    EXPECT_FALSE(idle->IsLoaded());
    EXPECT_TRUE(manager.IsLoadingFinished());
    manager.PollLoadingThread();
    EXPECT_TRUE(manager.IsLoadingFinished());
}

TEST(ResourceManager, ShutDownFreesEverythingOnce)
{
    int releases = 0;
    {
        ResourceManager manager;
        for (int i = 0; i < 50; ++i)
        {
            Resource* r = new Resource();
            r->LoadFromComBuffer(L"bbox_" + std::to_wstring(i), new Counted(&releases), 4, true, true);
            // Hits 0, 3, 6 up to 48, so 17 of the 50 are still in use when the manager goes.
            if (i % 3 == 0)
                r->AddRef(); // still used at shut-down: force takes it
            ASSERT_TRUE(manager.Add(i % 2 ? RPT_VERTEXLISTS : RPT_INDEXBUFFERS, r));
        }
    }
    EXPECT_EQ(releases, 50);
}

TEST(ResourceHash, SumsCharactersByPosition)
{
    // The characters are 97, 98 and 99, whose plain sum is 294; the larger 393 shows that position
    // counts too.
    EXPECT_EQ(teHashWideString(L"abc"), 393);
    EXPECT_EQ(teHashWideString(L""), 0);
}

} // namespace
