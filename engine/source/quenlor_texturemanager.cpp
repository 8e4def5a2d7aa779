#include "quenlor_texturemanager.h"

#include "quenlor_log.h"

namespace Quenlor {

CTextureManager& CTextureManager::Instance() {
  static CTextureManager manager;
  return manager;
}

CTextureManager::CTextureManager()
    : m_Registration(CD3D9RenderSystem::Instance().RegisterLostDeviceListener(this)) {}

CTextureManager::~CTextureManager() = default;

CTextureInstance CTextureManager::LoadTexture(const std::string& name, unsigned width, unsigned height,
                                              int mipLevels, plat::PixelFormat format) {
  auto found = m_Textures.find(name);
  if (found != m_Textures.end()) return CTextureInstance(found->second, found->second->GetFPS());
  auto texture = std::make_shared<CTexture>(name);
  texture->Load(width, height, mipLevels, format);
  std::string text;
  LogWrite(LOG_INFO, FormatString(text, "TexName[%s]", name.c_str()));
  m_Textures[name] = texture;
  return CTextureInstance(texture, texture->GetFPS());
}

CTextureInstance CTextureManager::CreateTexture(const std::string& name) {
  std::shared_ptr<CTexture>& texture = m_Textures[name];
  if (!texture) texture = std::make_shared<CTexture>(name);
  return CTextureInstance(texture, texture->GetFPS());
}

CTextureInstance CTextureManager::LoadTextureFromRawBuffer(const std::string& name, const void* pixels,
                                                           unsigned size, unsigned width, unsigned height,
                                                           plat::PixelFormat format, bool square) {
  std::shared_ptr<CTexture>& texture = m_Textures[name];
  if (!texture) texture = std::make_shared<CTexture>(name);
  std::shared_ptr<CTexture> held = texture;
  held->LoadFromRawBuffer(pixels, size, width, height, format, square);
  return CTextureInstance(held, held->GetFPS());
}

bool CTextureManager::DeleteTexture(const std::string& name) { return m_Textures.erase(name) > 0; }

void CTextureManager::OnRestore() {}

void CTextureManager::OnRelease() {
  for (auto& entry : m_Textures)
    if (entry.second->GetReleaseOnLoss()) entry.second->ReleaseFrames();
}

}  // namespace Quenlor
