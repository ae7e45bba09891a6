// libFuzzer target for the INI reader: the input is an INI file (the settings file, the material
// files beside meshes), read for every kind of value under the sections and keys the engine asks
// for and a few it does not. Any crash or sanitizer report is a find, and so is a string read that
// overruns or leaves its buffer unterminated.
#include <cwchar>

#include "Engine/Core/IniReader.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
const wchar_t* const kSections[] = {L"Global", L"Graphics", L"Physics", L"Network", L"Material", L"", L"global"};
const wchar_t* const kKeys[] = {L"WindowName", L"Resolution_X", L"StepTime", L"ListenOnAllAddresses",
                                L"Diffuse", L"Iterations", L"", L"Missing"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("ini");
    fuzz::WriteFile("input.ini", data, size);
    teIniReader ini(L"input.ini");
    // A handful of the pairs per run (which ones varies with the input) keeps a run quick.
    const size_t sections = sizeof kSections / sizeof kSections[0], keys = sizeof kKeys / sizeof kKeys[0];
    size_t pick = size;
    for (size_t i = 0; i < size && i < 64; ++i)
        pick = pick * 131 + data[i];
    for (int n = 0; n < 6; ++n, pick = pick * 31 + 7)
    {
        const wchar_t* section = kSections[pick % sections];
        const wchar_t* key = kKeys[(pick / sections) % keys];
        ini.ReadInt(section, key, 7);
        ini.ReadFloat(section, key, 0.25f);
        for (int length : {1, 2, 16, 260})
        {
            wchar_t buffer[261];
            buffer[length - 1] = L'\x7f';
            ini.ReadString(section, key, L"default", buffer, length);
            if (wcsnlen(buffer, static_cast<size_t>(length)) >= static_cast<size_t>(length))
                std::abort();
        }
    }
    fuzz::LeaveRun();
    return 0;
}
