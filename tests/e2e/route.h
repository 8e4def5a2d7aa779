// A player at the program: a frame handler that walks a list of steps, each waiting for what it
// expects on screen and then acting through the window's event queue (mouse in window pixels,
// keys with their typed characters), as the window layer would deliver them. It reads the
// controller and the GUI only to see where to click. With a picture hook set, every finished
// step gets a picture of the frame it finished on.
#pragma once
#include <CEGUI/CEGUI.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Game/game.h"
#include "application.h"
#include "platform/graphics.h"
#include "quenlor_root.h"

namespace e2e {

class Route : public Quenlor::CFrameHandler {
 public:
  // One step: `tick` runs once per frame until it answers true; more than `limit` frames fail
  // the route.
  struct Step {
    std::string name;
    std::function<bool()> tick;
    int limit = 600;
  };

  // Input goes to `engine`'s newest window through its Post(WindowEvent) and PostClose().
  template <class Engine>
  explicit Route(Engine& engine)
      : m_post([&engine](const plat::WindowEvent& event) { engine.Post(event); }),
        m_close([&engine] { engine.PostClose(); }) {}

  // Called on the frame a step finished, after that frame was presented, with the step's
  // number (from 0) and name; also on the frame a step is given up, with "gave up <name>".
  // The fake device draws nothing: its routes leave it unset.
  using PictureHook = std::function<void(size_t index, const std::string& name)>;
  void setPictureHook(PictureHook hook) { m_picture = std::move(hook); }
  // A picture of this frame from within a step (a screen the step passes through); nothing
  // without a hook.
  void picture(const std::string& name) {
    if (m_picture) m_picture(m_next, name);
  }
  // Steps act only on frames where `ready` holds, as a player waits for a screen to show; the
  // frames between count toward the step's limit. Unset, every frame is ready.
  void setReady(std::function<bool()> ready) { m_ready = std::move(ready); }
  // Runs every frame before the step, whatever the step waits for: what must hold all along.
  void setWatch(std::function<void()> watch) { m_watch = std::move(watch); }

  void add(const std::string& name, std::function<bool()> tick, int limit = 600) {
    m_steps.push_back({name, std::move(tick), limit});
  }
  // A step that acts once, when `ready` first holds.
  void when(const std::string& name, std::function<bool()> ready, std::function<void()> act, int limit = 600) {
    add(name, [ready, act] {
      if (!ready()) return false;
      act();
      return true;
    }, limit);
  }

  bool FrameEnded(const Quenlor::CFrameEvent&) override;

  // Where the route stopped: empty when it walked every step.
  const std::string& failure() const { return m_failure; }
  size_t stepsDone() const { return m_next; }
  // Every state the controller entered, in order, each once per entry.
  const std::vector<int>& states() const { return m_states; }
  long frames() const { return m_frames; }
  // Each finished step with the frame and the wall-clock milliseconds it finished at.
  const std::string& timings() const { return m_timings; }

  // The running program.
  Quenlor::CClientApplication* app() const;
  CGame* game() const;
  // In the state, with no change requested and no deferred call waiting.
  bool settled(int state) const;
  // Settled with the fade done: the screen shows, at rest.
  bool shown(int state) const;
  // In the state or about to enter it.
  bool entering(int state) const;
  // From the main menu with a stored player on: Play, Continue, the map, the power-up choice
  // with the first box ticked, up to the level entered.
  void addMenuToLevel();

  // Input as the window layer queues it for the next pump.
  void move(int x, int y);
  void click(int x, int y);
  void key(uint32_t virtualKey, uint32_t scan, unsigned char character = 0);
  void type(const std::string& cp1251);
  void close();

  // The GUI as the player sees it: an effectively visible window showing the image
  // ("Imageset/Image"), the first visible edit box, and a window's centre in pixels.
  static CEGUI::Window* findImage(const std::string& image);
  static CEGUI::Window* findEditbox();
  static CEGUI::Window* findText(const CEGUI::String& text);
  static void centre(const CEGUI::Window* window, int& x, int& y);
  bool clickWindow(const CEGUI::Window* window);

 private:
  void post(const plat::WindowEvent& event) { m_post(event); }

  std::function<void(const plat::WindowEvent&)> m_post;
  std::function<void()> m_close;
  PictureHook m_picture;
  std::function<bool()> m_ready;
  std::function<void()> m_watch;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  int m_stepFrames = 0;
  long m_frames = 0;
  std::vector<int> m_states;
  std::string m_failure;
  std::string m_timings;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace e2e
