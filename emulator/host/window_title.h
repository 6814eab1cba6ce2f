// The window's title: the product name and the current model's name, so a
// window manager, a task bar and `xdotool search --name` find it.
#pragma once

class Fl_Window;

// Titles `window` now and keeps its title in step with the model's name.
void WINDOWTITLE_Attach(Fl_Window* window);
