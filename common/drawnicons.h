#pragma once

#include <QIcon>

namespace kzw {

// The small pictures of the window's buttons and menus, drawn at 16 and 32 pixels rather than taken
// from the style: its standard icons look through the desktop's icon themes and decode pictures on
// the window's way up, which cost the first frame about 3 ms for five 16-pixel pictures.
QIcon exitIcon();    // a red disc with a white cross
QIcon homeIcon();    // a house
QIcon speakerIcon(); // a loudspeaker with two waves
QIcon playIcon();    // a green triangle pointing right
QIcon saveIcon();    // a diskette
QIcon resetIcon();   // an arrow going round

// The program's own icon for its windows and the notification area, drawn as the desktop entry's
// icon (shell/themes/kzw.svg) draws it, at the sizes window managers and panels ask for: the SVG
// needs Qt's SVG plug-ins, which a desktop may lack, and took about 5 ms of the first window.
QIcon programIcon();

} // namespace kzw
