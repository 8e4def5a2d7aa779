// The only game source that includes luabind: each file that does costs seconds to compile.
#include "bindings.h"

#include <luabind/exception_handler.hpp>
#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
}

#include "Board/animation.h"
#include "Board/type.h"
#include "Services/services.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_string.h"

float fishFullTimer = 5.0f;

namespace {

// Tags of the constant classes: scripts only read their "constants" tables.
struct ItemTypeClass {};
struct AnimationTypeClass {};
struct UseColorTypeClass {};

void setTypeColorInfo(int type, const char* colour1, const char* colour2, const char* colour3) {
  CItemTypeRegistry::getSingleton().setTypeColorInfo(type, colour1, colour2, colour3);
}

void addAniData(int type, int state, const char* name, const char* file, int colorType, int repeatCount,
                bool endsAfterRepeats, bool blocking, bool fitDuration) {
  ANIDATA data;
  data.name = name;
  data.file = file;
  data.endsAfterRepeats = endsAfterRepeats;
  data.colorType = colorType;
  data.repeatCount = repeatCount;
  data.blocking = blocking;
  data.fitDuration = fitDuration;
  CAnimationManager::addAniData(type, state, data);
}

void checkAniData() { CAnimationManager::checkAniData(); }

// Whether `number` lies in [low, high]; when not, a WARN line names the script and its line,
// and `current` stays.
bool paramInRange(lua_State* state, const char* key, const char* value, int number, int low, int high,
                  double current) {
  if (number >= low && number <= high) return true;
  luaL_where(state, 1);  // "init.lua:6: "
  std::string where = lua_tostring(state, -1);
  lua_pop(state, 1);
  where.erase(where.find_last_not_of(": ") + 1);
  Quenlor::WarnOutOfRange(where, std::string("setParam \"") + key + "\"", value, low, high,
                          Quenlor::NumberText(current));
  return false;
}

// Keys compare exactly; the three dropped ones are read and forgotten. A cell wider than the
// board's eighth, or fish full for more than an hour, is no number a script means.
void setParam(lua_State* state, const char* key, const char* value) {
  const int number = Quenlor::StringToInt(nullptr, value);
  const std::string name = key;
  int& cellSize = CGameServices::getSingleton().cellSize;
  if (name == "cellsize" && paramInRange(state, key, value, number, 1, 100, cellSize))
    cellSize = number;
  else if (name == "fishfulltimer" && paramInRange(state, key, value, number, 0, 3600, fishFullTimer))
    fishFullTimer = static_cast<float>(number);
}

// The Lua error value is the exception's details, so the scripting manager's exception carries
// the store's own message (the store's exception logged its full text when it was made).
void translateException(lua_State* state, const Quenlor::Exception& error) {
  lua_pushstring(state, error.GetDetails().c_str());
}

}  // namespace

void registerGameBindings(lua_State* state) {
  // luabind refuses a class registered twice in one state (it stops the program), and the start-up
  // may run more than once on the program's one state: the state's registry remembers it.
  static const char kRegisteredKey[] = "quenlor.gamebindings";
  lua_getfield(state, LUA_REGISTRYINDEX, kRegisteredKey);
  const bool registered = lua_toboolean(state, -1) != 0;
  lua_pop(state, 1);
  if (registered) return;
  lua_pushboolean(state, 1);
  lua_setfield(state, LUA_REGISTRYINDEX, kRegisteredKey);

  // The handler chain is global to luabind: one registration serves every state.
  static const bool handlerRegistered = [] {
    luabind::register_exception_handler<Quenlor::Exception>(&translateException);
    return true;
  }();
  (void)handlerRegistered;

  using luabind::def;
  using luabind::value;
  luabind::module(state)[
    def("checkAniData", &checkAniData),
    def("setParam", &setParam),
    def("addAniData", &addAniData),
    def("setTypeColorInfo", &setTypeColorInfo),
    luabind::class_<UseColorTypeClass>("ct")
      .enum_("constants")[
        value("eUseWhiteColor", eUseWhiteColor),
        value("eUseColor1", eUseColor1),
        value("eUseColor2", eUseColor2),
        value("eUseColor3", eUseColor3)
      ],
    luabind::class_<AnimationTypeClass>("at")
      .enum_("constants")[
        value("eCursor", eCursor),
        value("eNormal", eNormal),
        value("eMoving", eMoving),
        value("eAppearing", eAppearing),
        value("eClick1", eClick1),
        value("eClick2", eClick2),
        value("eClick3", eClick3),
        value("eMatching", eMatching),
        value("eDeleting", eDeleting),
        value("eDeleting2", eDeleting2),
        value("ePickUp", ePickUp),
        value("eGameOver", eGameOver),
        value("eFalling", eFalling),
        value("eTrunkFall", eTrunkFall),
        value("eTrunkOpen", eTrunkOpen)
      ],
    luabind::class_<ItemTypeClass>("it")
      .enum_("constants")[
        value("e01", 1), value("e02", 2), value("e03", 3), value("e04", 4), value("e05", 5),
        value("e06", 6), value("e07", 7), value("e08", 8), value("e09", 9), value("e10", 10),
        value("eHorz", eHorz),
        value("eVert", eVert),
        value("eVertHorz", eVertHorz),
        value("eTrunk", eTrunk),
        value("eHeart", eHeart),
        value("eTimeFreeze", eTimeFreeze)
      ]
  ];
}
