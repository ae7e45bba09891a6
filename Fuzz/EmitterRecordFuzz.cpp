// libFuzzer target for particle emitter records, as level files hold them: the input is read as
// the parameter record of a fresh sphere emitter, written out again and read into a second one.
// A find is any crash or sanitizer report, a parameter that is not finite, a count outside its
// bounds, or a record that does not read back as it was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
void CheckEmitter(ParticleEmitter& e)
{
    fuzz::CheckFinite(e.Rate);
    fuzz::CheckFinite(*e.GetDirection());
    fuzz::CheckFinite(*e.GetAngle());
    fuzz::CheckFinite(*e.GetAcceleration());
    fuzz::CheckFinite(e.GetSizeStart());
    fuzz::CheckFinite(e.GetSizeEnd());
    fuzz::CheckFinite(e.GetDurationMin());
    fuzz::CheckFinite(e.GetDurationMax());
    fuzz::CheckFinite(e.GetSpeedMin());
    fuzz::CheckFinite(e.GetSpeedMax());
    fuzz::CheckFinite(e.GetEmissionDuration());
    fuzz::CheckFinite(*e.GetColorStartMin());
    fuzz::CheckFinite(*e.GetColorStartMax());
    fuzz::CheckFinite(*e.GetColorEndMin());
    fuzz::CheckFinite(*e.GetColorEndMax());
    if (e.MaxNumber < 0 || e.MaxNumber > teMaxParticleCapacity)
        std::abort();
}

/// The record the emitter writes.
std::string Written(const ParticleEmitter& e)
{
    std::string text;
    FILE* out = std::tmpfile();
    if (!out)
        return text;
    e.WriteParameters(out);
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        text.push_back(static_cast<char>(c));
    std::fclose(out);
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("emitter_record");
    FILE* in = fmemopen(const_cast<uint8_t*>(size ? data : reinterpret_cast<const uint8_t*>(" ")), size ? size : 1, "r");
    if (!in)
        return 0;
    SphereEmitter first;
    first.SetDefaults();
    first.ReadParameters(in);
    std::fclose(in);
    CheckEmitter(first);

    std::string record = Written(first);
    FILE* again = fmemopen(&record[0], record.size(), "r");
    if (again)
    {
        SphereEmitter second;
        second.SetDefaults();
        second.ReadParameters(again);
        std::fclose(again);
        CheckEmitter(second);
        if (Written(second) != record)
            std::abort();
    }
    fuzz::LeaveRun();
    return 0;
}
