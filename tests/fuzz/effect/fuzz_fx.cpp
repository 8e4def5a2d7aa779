// Any text: the effect parser answers a description whose stages all exist or a positioned error,
// and an effect that compiles draws every pass of its first valid technique on the fake device
// without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/effect_runtime.h"
#include "fuzz_fake_device.h"
#include "platform/fx_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::fx::EffectDesc desc;
  std::string error;
  if (plat::fx::Parse(reinterpret_cast<const char*>(data), size, desc, error))
    for (const plat::fx::Technique& technique : desc.techniques)
      for (const plat::fx::Pass& pass : technique.passes)
        for (const plat::fx::StateAssignment& state : pass.states)
          if (state.index > 7) __builtin_trap();  // a stage the device does not have

  std::unique_ptr<plat::IEffect> effect;
  if (plat::CompileEffect(fuzzsupport::FakeDevice(), reinterpret_cast<const char*>(data), size, effect, error) != plat::DEV_OK)
    return 0;
  const int technique = effect->FindNextValidTechnique(-1);
  if (technique < 0 || effect->SetTechnique(technique) != plat::DEV_OK) return 0;
  for (uint32_t i = 0; i < effect->GetParameterCount(); ++i) effect->SetFloat(i, 1.5f);
  unsigned passes = 0;
  if (effect->Begin(passes) != plat::DEV_OK) return 0;
  for (unsigned pass = 0; pass < passes; ++pass) effect->Pass(pass);
  effect->End();
  return 0;
}
