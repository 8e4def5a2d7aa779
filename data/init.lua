-- The look of the board: the colours of every item type and the animation of every type in
-- every state. Each type has a sheet itemNN.dds of 16 frames: itemNN.map plays the 8 idle
-- frames, itemNN_delete.map the 8 vanishing ones.

setParam("cellsize", "55")
setParam("fishfulltimer", "5")

-- colour 1: the item, colour 2: lighter (pick-up and cursor), colour 3: darker
local colours = {
  { it.e01, "FFE03030", "FFEF9797", "FF641515" },  -- disc
  { it.e02, "FFF0D020", "FFF7E78F", "FF6C5D0E" },  -- star
  { it.e03, "FFF080B0", "FFF7BFD7", "FF6C394F" },  -- shell
  { it.e04, "FFF08020", "FFF7BF8F", "FF6C390E" },  -- fish
  { it.e05, "FF30D0E0", "FF97E7EF", "FF155D64" },  -- diamond
  { it.e06, "FF40C040", "FF9FDF9F", "FF1C561C" },  -- triangle
  { it.e07, "FF3060F0", "FF97AFF7", "FF152B6C" },  -- square
  { it.e08, "FFA050E0", "FFCFA7EF", "FF482464" },  -- hexagon
  { it.e09, "FF80F0C0", "FFBFF7DF", "FF396C56" },  -- drop
  { it.e10, "FFC08040", "FFDFBF9F", "FF56391C" },  -- moon
  { it.eHorz, "FFE05030", "FFEFA797", "FF642415" },  -- crab
  { it.eVert, "FFD06040", "FFE7AF9F", "FF5D2B1C" },  -- crab
  { it.eVertHorz, "FFFFE060", "FFFFEFAF", "FF72642B" },  -- star
  { it.eTrunk, "FFA06020", "FFCFAF8F", "FF482B0E" },  -- chest
  { it.eHeart, "FFFF3060", "FFFF97AF", "FF72152B" },  -- heart
  { it.eTimeFreeze, "FFC0F0FF", "FFDFF7FF", "FF566C72" },  -- snowflake
}

for _, c in ipairs(colours) do
  setTypeColorInfo(c[1], c[2], c[3], c[4])
end

-- addAniData(type, state, name, file, colour, repeats, ends after repeats, blocking, fit duration)
local ENDLESS = 65535

-- The script runs with the base library only: no string.format.
local function twoDigits(n)
  if n < 10 then return "0" .. n end
  return "" .. n
end

for _, c in ipairs(colours) do
  local t = c[1]
  local sheet = "item" .. twoDigits(t) .. ".map"
  local vanish = "item" .. twoDigits(t) .. "_delete.map"
  -- The selected look: the item itself with the ring over it (a state shows only its own entries).
  addAniData(t, at.eCursor, "cursor_item", sheet, ct.eUseWhiteColor, ENDLESS, false, false, false)
  addAniData(t, at.eCursor, "cursor", "select_ring.ifl", ct.eUseColor2, ENDLESS, false, false, false)
  addAniData(t, at.eNormal, "normal", sheet, ct.eUseWhiteColor, ENDLESS, false, false, false)
  addAniData(t, at.eMoving, "move", sheet, ct.eUseWhiteColor, 1, false, true, false)
  addAniData(t, at.eFalling, "falling", sheet, ct.eUseWhiteColor, 1, false, true, false)
  addAniData(t, at.eDeleting, "delete", "burst.ifl", ct.eUseColor1, 1, true, true, false)
  addAniData(t, at.eDeleting2, "delete2", vanish, ct.eUseWhiteColor, 1, true, true, false)
  addAniData(t, at.ePickUp, "delete_pickup", vanish, ct.eUseColor2, 1, true, true, false)
  addAniData(t, at.eGameOver, "gameover", vanish, ct.eUseWhiteColor, 1, false, true, false)
end

-- The chest falls to the bottom row and opens there.
addAniData(it.eTrunk, at.eTrunkFall, "trunk_fall", "item14.map", ct.eUseWhiteColor, 1, true, true, false)
addAniData(it.eTrunk, at.eTrunkOpen, "trunk_open", "item14_delete.map", ct.eUseWhiteColor, 1, true, true, false)

checkAniData()
