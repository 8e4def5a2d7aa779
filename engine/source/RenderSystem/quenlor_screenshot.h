// The picture on the window's back buffer as a PNG file, for the programs' --shot options.
#pragma once
#include <string>

namespace Quenlor {

class CD3D9RenderWindow;

// Writes the back buffer as 24-bit RGB. Logs and answers false when it cannot be read or written.
bool SaveBackBufferPng(CD3D9RenderWindow* window, const std::string& file);

}  // namespace Quenlor
