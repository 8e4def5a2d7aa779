// The effect runtime: a ".fx" effect (docs/effect-format.md) compiled for one device. It holds
// the parameters' values, picks a technique the backend can run and, between Begin and End,
// applies each pass's states through the device, restoring on End what Begin found.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fx_format.h"
#include "platform/graphics.h"

namespace plat {

struct EffectParameterDesc {
  std::string name;
  fx::ParamType type = fx::ParamType::Float;
  uint32_t index = 0;
};

class IEffect {
 public:
  virtual ~IEffect() = default;

  virtual uint32_t GetParameterCount() const = 0;
  // Null when the index is out of range.
  virtual const EffectParameterDesc* GetParameterDesc(uint32_t index) const = 0;
  // False when the parameter does not exist or has another type.
  virtual bool GetString(uint32_t index, std::string& value) const = 0;
  virtual bool GetDword(uint32_t index, uint32_t& value) const = 0;
  virtual bool GetMatrix(uint32_t index, float matrix[16]) const = 0;

  virtual uint32_t GetTechniqueCount() const = 0;
  // The first technique after `after` (-1: from the first) that the device can run; -1 when none.
  virtual int FindNextValidTechnique(int after) const = 0;
  // Not between Begin and End.
  virtual DeviceResult SetTechnique(int technique) = 0;
  virtual int GetTechnique() const = 0;

  // Values are taken as they are when a pass is applied. A texture parameter starts empty.
  virtual DeviceResult SetMatrix(uint32_t index, const float matrix[16]) = 0;
  virtual DeviceResult SetFloat(uint32_t index, float value) = 0;
  virtual DeviceResult SetTexture(uint32_t index, const std::shared_ptr<ITexture>& texture) = 0;

  // Saves every state the technique assigns and gives its pass count; may be nested, each End
  // restoring what its Begin saved.
  virtual DeviceResult Begin(unsigned& passes) = 0;
  // Applies the states of pass `pass` of the current Begin.
  virtual DeviceResult Pass(unsigned pass) = 0;
  virtual DeviceResult End() = 0;

  // Around a device reset. Nothing of an effect lives in device memory, so they only keep the
  // call order of the device's other resources.
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

// The implementation every backend shares; the device applies the states and validates them.
// The device must outlive any Begin .. End; the effect itself may outlive the device.
class EffectRuntime : public IEffect {
 public:
  EffectRuntime(IDevice& device, const fx::EffectDesc& desc);

  uint32_t GetParameterCount() const override;
  const EffectParameterDesc* GetParameterDesc(uint32_t index) const override;
  bool GetString(uint32_t index, std::string& value) const override;
  bool GetDword(uint32_t index, uint32_t& value) const override;
  bool GetMatrix(uint32_t index, float matrix[16]) const override;

  uint32_t GetTechniqueCount() const override;
  int FindNextValidTechnique(int after) const override;
  DeviceResult SetTechnique(int technique) override;
  int GetTechnique() const override { return m_nTechnique; }

  DeviceResult SetMatrix(uint32_t index, const float matrix[16]) override;
  DeviceResult SetFloat(uint32_t index, float value) override;
  DeviceResult SetTexture(uint32_t index, const std::shared_ptr<ITexture>& texture) override;

  DeviceResult Begin(unsigned& passes) override;
  DeviceResult Pass(unsigned pass) override;
  DeviceResult End() override;

  void OnLostDevice() override {}
  void OnResetDevice() override {}

 private:
  struct Value {
    float matrix[16] = {};
    float floatValue = 0.0f;
    uint32_t dwordValue = 0;
    std::string stringValue;
    std::shared_ptr<ITexture> texture;
  };
  // One state a technique touches.
  struct StateKey {
    fx::StateKind kind;
    uint32_t index;
    uint32_t number;
  };
  struct Saved {
    std::vector<uint32_t> values;                    // by position in m_Touched
    std::vector<std::shared_ptr<ITexture>> textures;  // by position in m_Touched
  };

  int FindParameter(const std::string& name) const;
  // Hands the device the skinning matrices when the pass selects the skinning program.
  DeviceResult ApplySkinning(const fx::Pass& pass);
  uint32_t ReferencedValue(const fx::StateAssignment& state) const;
  DeviceResult Apply(const fx::StateAssignment& state);
  DeviceResult Restore(const Saved& saved);

  IDevice& m_Device;
  fx::EffectDesc m_Desc;
  std::vector<EffectParameterDesc> m_Params;
  std::vector<Value> m_Values;
  int m_nTechnique = -1;
  std::vector<StateKey> m_Touched;
  std::vector<Saved> m_Stack;
  // Matrix parameters "worldview00" .. "worldview20" and "projection" (letter case ignored);
  // -1 where the effect declares none.
  int m_SkinParams[MAX_SKIN_MATRICES] = {};
  int m_nProjectionParam = -1;
};

// Parses the text and has the device make the effect. On a syntax error answers DEV_E_FAIL with
// "line:column: message" in `errors`; a device failure leaves its own result. Numbers the effect
// could not use, and what it took instead, go to `warnings` when given.
DeviceResult CompileEffect(IDevice& device, const char* text, size_t size,
                           std::unique_ptr<IEffect>& effect, std::string& errors,
                           std::vector<std::string>* warnings = nullptr);

}  // namespace plat
