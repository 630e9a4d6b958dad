// The music of the browser build starts in two steps: Sound::play hands the
// module to the page's player, which loads it paused; the browser entry
// starts it right before the first frame, once it is loaded, so that music
// and pictures begin together as on the desktop.
#pragma once

namespace tio::web {

// True once the module given to Sound::play can start at once, or once it is
// clear that no music will play (sound off, no player, a module that did not
// load).
bool musicReady();
// Starts the loaded module, repeating without end. A player's refusal is a
// warning, as on the desktop.
void startMusic();

}  // namespace tio::web
