// Whether drawing leaves out what cannot show: items and passes covered by opaque pictures
// drawn later, the covered parts of pictures, the transparent edges of frames, models off the
// screen. Off, everything is drawn in full; the pictures must be the same either way, which is
// what the tests that switch it off check. On, unless the environment sets QUENLOR_NO_SKIPS to
// anything but "" or "0" before the first question.
#pragma once

namespace plat {

bool DrawSkipsOn();
void SetDrawSkipsOn(bool on);

}  // namespace plat
