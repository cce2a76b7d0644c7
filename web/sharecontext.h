#pragma once

namespace kzw::web {

// The web engine asks for the application's shared OpenGL context as its library loads and as it
// starts, and fails without one, even where it draws without OpenGL, as here. A real context would
// load the OpenGL driver, which is what the program avoids: this hands over one that is never created
// and only carries the default format. It stays to the end of the process, as Qt's own would. Call
// it on the GUI thread before the module is loaded; later calls do nothing.
void provideShareContext();

} // namespace kzw::web
