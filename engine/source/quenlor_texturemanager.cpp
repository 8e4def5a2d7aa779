/*
 * Keeps one CTexture per name in m_Textures and hands out CTextureInstance objects that share it.
 * Prefetch reads a picture file and prepares its device texture on this thread, then queues the
 * filling of its bytes on the worker. LoadTexture takes that result when mip levels and format
 * match, and otherwise loads the file itself. BeginUseWindow and SleepUnused together let go of
 * the frames of pictures that were not asked for during a window.
 */
#include "quenlor_texturemanager.h"

#include <exception>

#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_resource.h"
#include "quenlor_worker.h"

namespace Quenlor {

CTextureManager& CTextureManager::Instance() {
  static CTextureManager manager;
  return manager;
}

CTextureManager::CTextureManager()
    : m_Registration(CD3D9RenderSystem::Instance().RegisterLostDeviceListener(this)) {}

CTextureManager::~CTextureManager() { DropPrefetched(); }

void CTextureManager::Prefetch(const std::string& name, int mipLevels, plat::PixelFormat format) {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!device || name.find(".ifl") != std::string::npos || m_Textures.count(name) || m_Prefetched.count(name)) return;
  auto file = std::make_shared<CResource>(name);
  try {
    file->Acquire();
  } catch (const Exception&) {
    return;  // LoadTexture says it again, where it counts
  }
  auto pending = std::make_unique<plat::PendingTexture>();
  if (!plat::PrepareTexture(*device, file->GetData(), file->GetSize(), mipLevels, plat::USAGE_NONE, format,
                            plat::POOL_MANAGED, *pending))
    return;
  Prefetched& entry = m_Prefetched[name];
  entry.mipLevels = mipLevels;
  entry.format = format;
  // The raw pointer stays valid after the move, because the unique_ptr in the entry keeps the
  // PendingTexture at the same address until the entry is destroyed.
  plat::PendingTexture* target = pending.get();
  entry.pending = std::move(pending);
  // The lambda holds `file`, so the file's data stays alive until FillTexture is done; the data is
  // released on the worker right after.
  entry.filled = CWorker::Instance().Add<bool>([file, target] {
    plat::FillTexture(file->GetData(), file->GetSize(), *target);
    file->Release();
    return target->filled;
  });
}

void CTextureManager::DropPrefetched() {
  // Every job is cancelled before clear(); clear() then destroys each entry's job before its
  // pending texture, since `filled` is declared after `pending`.
  for (auto& entry : m_Prefetched) entry.second.filled.Cancel();
  m_Prefetched.clear();
}

CTextureInstance CTextureManager::LoadTexture(const std::string& name, unsigned width, unsigned height,
                                              int mipLevels, plat::PixelFormat format) {
  // Damaged data may name no picture (an imageset's empty "imagefile"): as a missing one, it
  // stays empty, and no file is asked for.
  if (name.empty()) {
    LogWrite(LOG_WARN, "A picture with no file name: the texture stays empty");
    // This texture is never registered, so each call with an empty name makes a new empty texture.
    return CTextureInstance(std::make_shared<CTexture>(name), 0.0f);
  }
  auto found = m_Textures.find(name);
  // A registered texture is returned even when mipLevels or format differ from those it was loaded
  // with.
  if (found != m_Textures.end()) return CTextureInstance(found->second, found->second->GetFPS());
  auto texture = std::make_shared<CTexture>(name);
  bool prepared = false;
  auto prefetched = m_Prefetched.find(name);
  if (prefetched != m_Prefetched.end()) {
    // The entry is moved out and erased first, so it is consumed whether or not the prepared path
    // works; its job and texture go when this block ends.
    Prefetched entry = std::move(prefetched->second);
    m_Prefetched.erase(prefetched);
    // Asked for otherwise: the picture is made anew. Not started yet: filled here and now.
    bool filled = false;
    // When mip levels or format differ, `filled` stays false, so LoadPrepared is skipped and Load
    // reads the file anew.
    if (entry.mipLevels == mipLevels && entry.format == format) {
      try {
        filled = entry.filled.Get();
      } catch (const std::exception&) {
        // Out of memory on the worker: loaded here instead, which says so if it fails again.
      }
    }
    prepared = filled && texture->LoadPrepared(*entry.pending);
  }
  if (!prepared) texture->Load(width, height, mipLevels, format);
  // This is set on both paths, so any texture loaded here can later be put to sleep and woken.
  texture->SetReloadable(mipLevels, format);
  std::string text;
  LogWrite(LOG_INFO, FormatString(text, "TexName[%s]", name.c_str()));
  // The name is registered only after loading; a Load that throws leaves it unregistered.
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

uint64_t CTextureManager::SleepUnused(uint64_t minBytes) {
  uint64_t freed = 0;
  for (auto& entry : m_Textures) {
    CTexture& texture = *entry.second;
    // A texture counts as unused when its last stamp is older than the window start. For example,
    // with a window start of 5, a last use of 4 qualifies, and a last use of 5 does not.
    if (texture.IsAsleep() || texture.GetLastUse() >= m_nWindowStart) continue;
    const uint64_t bytes = texture.GetFrameBytes();
    // Bytes are counted only when Sleep succeeds, which is not the case for textures that are not
    // reloadable or whose frames are held elsewhere.
    if (bytes >= minBytes && texture.Sleep()) freed += bytes;
  }
  if (freed > 0) {
    std::string text;
    // The size is truncated to whole KB, so 1500 bytes log as 1 KB.
    LogWrite(LOG_INFO, FormatString(text, "Pictures not shown let go: %u KB", static_cast<unsigned>(freed / 1024)));
  }
  return freed;
}

bool CTextureManager::DeleteTexture(const std::string& name) { return m_Textures.erase(name) > 0; }

void CTextureManager::OnRestore() {}

void CTextureManager::OnRelease() {
  // ReleaseFrames also clears the asleep flag; nothing is rebuilt in OnRestore.
  for (auto& entry : m_Textures)
    if (entry.second->GetReleaseOnLoss()) entry.second->ReleaseFrames();
}

}  // namespace Quenlor
