// The top of the program: the entry function (user folder, log, data root), the application
// with its start-up in 22 steps, its shutdown, the deferred loading behind the loading screen
// and the routing of the window's input.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "quenlor_application.h"
#include "quenlor_renderqueue.h"

class CGame;
class CFadeRenderStage;
class CRSScreenQuadChild;

namespace Quenlor {

class CGUIFrameHandler;
class CNode;

// What the command line may ask for; without options the program runs as the player starts it.
struct CRunOptions {
  std::string dataFolder;  // --data DIR: the resource root instead of <exe folder>/game
  long frames = -1;        // --frames N: the loop ends after N frames
  double fixedStepMs = 0;  // --fixed-step MS: every frame lasts exactly MS on the timer
  bool seeded = false;     // --seed N
  unsigned seed = 0;
  // --shot-on-state S:FILE, repeatable: the back buffer as PNG in the first frame in state S
  // with the fade at exactly 1.0; the run ends once every shot is written.
  std::vector<std::pair<int, std::string>> shots;
  bool help = false;  // --help, -h: the usage is printed and nothing runs
};

// False with a message for a word that is no option, an option without its value and a value
// out of range. --help stops the reading: what follows it is not looked at.
bool parseRunOptions(int argc, char** argv, CRunOptions& options, std::string& error);
// One line per option, for --help and after a refused command line.
const char* runOptionsUsage();

// After the file tables are built: throws naming the data folder when neither it nor the archive
// beside it holds a single file (a wrong --data, a build without its data set); the first file
// asked for would say only that it is missing.
void checkDataFolder();

class CClientApplication : public CApplication, public CFrameHandler, public CAppInputHandler {
 public:
  // Settings, frame handlers, video mode, fullscreen rule, scene root and tree.
  explicit CClientApplication(plat::InstanceHandle instance, const CRunOptions& options = CRunOptions());
  ~CClientApplication() override;

  int Initialize() override;
  // The quit's save (saveStoreBeforeQuit), then the shutdown.
  int Deinitialize() override;

  // At quit (the main loop ended, or the window closed by the player or a signal), while the
  // window still stands: a store whose last save failed is saved once more; when that fails too,
  // the player is told (standard error, the log, and a message box where there is a display,
  // except after a signal: nobody may be there to close it). Once per run.
  void saveStoreBeforeQuit();
  // The quit's save failed: what changed since the last save that worked is lost.
  bool isProgressLost() const { return m_progressLost; }

  // The start-up's rest once the first frame is shown (finishStartUp); the deferred loading: one
  // job per frame while the game is loading and its fade has run out; and the pictures of screens
  // not shown let go (letGoOfHiddenPictures).
  bool FrameStarted(const CFrameEvent& event) override;
  // The test options' frame count and shots.
  bool FrameEnded(const CFrameEvent& event) override;
  // The game first, then the GUI.
  bool Handle(const CInputEvent& event) override;

  CGame* getGame() const { return game; }
  CGUIFrameHandler* getGuiHandler() const { return guiHandler; }
  CNode* getSceneRoot() const { return sceneRoot; }
  CSpatialTree* getSceneTree() const { return sceneTree; }
  int getLoadingTotal() const { return loadingTotal; }
  void setLoadingTotal(int total) { loadingTotal = total; }
  unsigned getVideoMode() const { return m_nVideoMode; }
  bool isFullscreen() const { return m_nFullscreen != 0; }
  long getFrameCount() const { return m_frames; }
  // The start-up's rest (finishStartUp) has run.
  bool isStartUpFinished() const { return m_startUpFinished; }
  // The controller's state; after the shutdown the last one it had.
  int getLastState() const;
  CFadeRenderStage* getFadeStage() const { return m_fadeStage; }
  CRSScreenQuadChild* getScreenQuad() const { return m_screenQuad; }

  // The loading percentage before this frame's job; a total of 0 counts as done.
  static int loadingPercent(int total, int waiting);
  // One frame of the deferred loading: in state 1 with the fade at exactly 1.0, one queued job;
  // after the last one the loader is done and the menu is requested. Answers the percentage
  // handed to the loading screen, or -1 when no job ran.
  static int runLoadingStep(CGame& game, int total);
  // Pictures the screen shown does not draw (those of the other screens) sleep: in each of the
  // first frames of a state after the loading, every picture of at least kSleepMinBytes that the
  // frame before did not draw lets go of its memory. It is loaded again when next drawn, which
  // the fade of a state change darkens. From 64 x 64 texels up: the dialogs' backgrounds, the
  // loading screen's and the hints' pictures are about 2 MB the level does not draw, and each is
  // loaded again in about a millisecond.
  static constexpr uint64_t kSleepMinBytes = 16 * 1024;
  static constexpr int kSleepFrames = 10;
  void letGoOfHiddenPictures(const CGame& game);
  // The splash picture "splash.jpg", loaded before the controller shows it. Missing, empty or
  // damaged it is a WARN line and stays an empty picture: false, and the game has no splash.
  static bool loadSplash();

 private:
  // The item animations of every kind the board and the levels use (CAnimationManager::checkKinds).
  void checkItemKinds();
  // The start-up steps that read models and scene files.
  void loadMapPaths();
  void loadAnimalScene();
  void loadCameras();
  void loadFloorLine();
  bool writeShot(const std::string& file);
  // What the start-up leaves until after the first frame: the map's paths, the sounds and music,
  // the animals, the fish's parent, the floor line, the levels' item kinds and the loading total.
  // Nothing of it is drawn before the splash runs out.
  void finishStartUp();
  // Takes down what the start-up made, without any save.
  void shutDown();

  CGame* game = nullptr;
  CGUIFrameHandler* guiHandler = nullptr;
  int loadingTotal = 0;
  CNode* sceneRoot = nullptr;
  CSpatialTree* sceneTree = nullptr;

  CRunOptions m_options;
  std::vector<bool> m_shotsDone;
  long m_frames = 0;
  int m_lastState = -1;
  int m_pictureState = -1;  // the state whose pictures are in use
  int m_sleepFramesLeft = 0;
  bool m_windowOpen = false;
  bool m_firstFrameShown = false;  // since the last Initialize
  bool m_startUpFinished = false;
  CFadeRenderStage* m_fadeStage = nullptr;  // owned by the queue
  CRSScreenQuadChild* m_screenQuad = nullptr;
  bool m_quitSaveDone = false;
  bool m_progressLost = false;
};

}  // namespace Quenlor

// The executable's folder without a trailing separator.
std::string getExecutableFolder();

// The whole program: 0 after a normal run, 255 (-1) when the user folder cannot be made, 1
// after a fatal error (shown to the player, see runThalvery), when progress could not be saved at
// quit or when another copy runs on the same user folder, 2 for a bad command line.
int runThalvery(int argc, char** argv);
